// Windows drawn as text, on a fixed scale: one character column per 8 units of width, one line per
// 16 units of height. A frame carries the title; a tree window shows its column headings, its rows
// from the top row on and its scroller along the right edge; a dialog shows its field and buttons.
#include <algorithm>

#include "platform/files/visible_text.h"
#include "platform/kxtools3/model.h"

namespace kx {
namespace {

constexpr int kNarrowestFrame = 12;  // characters, borders included
constexpr int kLowestFrame = 3;      // lines, borders included
constexpr int kIndentPerDepth = 2;
constexpr char kScrollThumb = '#';
constexpr char kScrollTrack = ':';

// A control character would break the drawing's lines, or reach the terminal as a code: each is
// drawn as its escape. A backslash stays itself, so that a field shows what was typed.
std::string Printable(const std::string& text) { return files::VisibleControls(text); }

std::string Fitted(const std::string& text, int width) {
    std::string fitted = text.substr(0, static_cast<std::size_t>(std::max(0, width)));
    fitted.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
    return fitted;
}

struct Frame {
    int columns;  // inside the borders
    int lines;
};

Frame FrameOf(const WObjRecord& window) {
    return {std::max(kNarrowestFrame, window.width / kDrawUnitsPerColumn) - 2,
            std::max(kLowestFrame, window.height / kDrawUnitsPerLine) - 2};
}

std::string TopBorder(const std::string& title, int columns) {
    std::string top = "- ";
    top.append(Printable(title)).append(" ");
    top.resize(static_cast<std::size_t>(columns), '-');
    std::string border = "+";
    border.append(top).append("+\n");
    return border;
}

std::string Framed(const WObjRecord& window, const std::vector<std::string>& inside) {
    const Frame frame = FrameOf(window);
    std::string text = TopBorder(window.title, frame.columns);
    const std::string empty;
    for (int line = 0; line < frame.lines; ++line) {
        const std::string& content =
            line < static_cast<int>(inside.size()) ? inside[static_cast<std::size_t>(line)] : empty;
        text.append("|").append(Fitted(content, frame.columns)).append("|\n");
    }
    text.append("+").append(static_cast<std::size_t>(frame.columns), '-').append("+\n");
    return text;
}

// The columns' character widths, in proportion to their widths in the pane.
std::vector<int> CharacterWidths(const WPaneRecord& pane, int available) {
    const std::vector<int> widths = ColumnWidths(const_cast<WPaneRecord*>(&pane));
    long total = 0;
    for (const int width : widths) total += std::max(0, width);
    if (widths.empty() || total == 0) return {available};
    std::vector<int> characters;
    long sum = 0;
    int given = 0;
    for (const int width : widths) {
        sum += std::max(0, width);
        const int upTo = static_cast<int>(available * sum / total);
        characters.push_back(upTo - given);
        given = upTo;
    }
    return characters;
}

// The cells side by side, each but the last keeping a space from its neighbour.
std::string Cells(const std::vector<std::string>& cells, const std::vector<int>& widths) {
    std::string line;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const bool last = i + 1 == widths.size();
        const std::string cell = i < cells.size() ? Printable(cells[i]) : "";
        line += Fitted(Fitted(cell, widths[i] - (last ? 0 : 1)), widths[i]);
    }
    return line;
}

char Marker(const TreeRow& row) {
    if (row.childCount <= 0) return ' ';
    return row.open != 0 ? '-' : '+';
}

std::vector<std::string> TreeLines(const WPaneRecord& pane, int columns, int lines) {
    const bool scroller = pane.scroller != nullptr;
    const int treeColumns = scroller ? columns - 2 : columns;
    const std::vector<int> widths = CharacterWidths(pane, treeColumns);
    std::vector<std::string> titles;
    for (const detail::Column& column : pane.columns) titles.push_back(column.title);
    std::vector<std::string> inside{Cells(titles, widths)};
    const int rows = static_cast<int>(pane.rows.size());
    for (int row = std::clamp(pane.topRow, 0, rows); row < rows && static_cast<int>(inside.size()) < lines; ++row) {
        const TreeRow& shown = pane.rows[static_cast<std::size_t>(row)];
        const std::string indent(static_cast<std::size_t>(kIndentPerDepth * shown.depth), ' ');
        inside.push_back(Cells({indent + Marker(shown) + " " + shown.text0, shown.text1}, widths));
    }
    if (!scroller) return inside;
    inside.resize(static_cast<std::size_t>(lines));
    const int thumb = rows <= 1 ? 0 : std::clamp(pane.scroller->value, 0, rows - 1) * (lines - 1) / (rows - 1);
    for (int line = 0; line < lines; ++line) {
        std::string& text = inside[static_cast<std::size_t>(line)];
        text = Fitted(text, treeColumns) + "|" + (line == thumb ? kScrollThumb : kScrollTrack);
    }
    return inside;
}

// What the field's line shows before its text.
std::string FieldPrefix(const ICompRecord& field) { return (field.label.empty() ? "" : field.label + " ") + "["; }

std::string ComponentLine(const ICompRecord& comp, int columns) {
    if (comp.kind == kCompTextField) return FieldPrefix(comp) + comp.text + "]";
    if (comp.kind == kCompScroller) return "scroller at " + std::to_string(comp.value);
    std::string buttons;
    for (int index = 0; index < comp.buttons; ++index) {
        const auto label = comp.itemLabels.find(index);
        buttons +=
            std::string(index == 0 ? "" : " ") + "[ " + (label != comp.itemLabels.end() ? label->second : "") + " ]";
    }
    return std::string(static_cast<std::size_t>(std::max(0, columns - static_cast<int>(buttons.size()))), ' ') +
           buttons;
}

// The field above the buttons, whatever order they were added in.
constexpr std::int32_t kDialogOrder[] = {kCompTextField, kCompScroller, kCompButtonGroup};

// The dialog's components in the order they are drawn, one line each.
std::vector<const ICompRecord*> DialogComponents(const WObjRecord& window) {
    std::vector<const ICompRecord*> shown;
    for (const std::int32_t kind : kDialogOrder)
        for (const WPaneRecord* pane : window.panes)
            for (const auto& comp : pane->components)
                if (comp->kind == kind) shown.push_back(comp.get());
    return shown;
}

std::vector<std::string> DialogLines(const WObjRecord& window, int columns) {
    std::vector<std::string> inside;
    for (const ICompRecord* comp : DialogComponents(window)) inside.push_back(Printable(ComponentLine(*comp, columns)));
    return inside;
}

// Lines and columns of the drawing count its borders: the first line inside is line 1.
constexpr int kBorder = 1;
constexpr int kHeadingLines = 1;

void LayTree(const WPaneRecord& pane, const Frame& frame, DrawnLayout& layout) {
    const bool scroller = pane.scroller != nullptr;
    const int treeColumns = scroller ? frame.columns - 2 : frame.columns;
    int start = kBorder;
    for (const int width : CharacterWidths(pane, treeColumns)) {
        layout.cellStarts.push_back(start);
        start += width;
    }
    if (scroller) layout.scrollerColumn = kBorder + treeColumns + 1;
    const int rows = static_cast<int>(pane.rows.size());
    const int firstLine = kBorder + kHeadingLines;
    for (int row = std::clamp(pane.topRow, 0, rows), line = firstLine; row < rows && line < kBorder + frame.lines;
         ++row, ++line)
        layout.rowOfLine[static_cast<std::size_t>(line)] = row;
}

void LayDialog(const WObjRecord& window, DrawnLayout& layout) {
    const std::vector<const ICompRecord*> shown = DialogComponents(window);
    for (std::size_t index = 0; index < shown.size(); ++index)
        if (shown[index]->kind == kCompTextField && layout.fieldLine < 0) {
            layout.fieldLine = kBorder + static_cast<int>(index);
            layout.fieldColumn = kBorder + static_cast<int>(FieldPrefix(*shown[index]).size());
        }
}

}  // namespace

std::string Draw(WObjHandle window) {
    if (!detail::WindowExists(window)) return "(no such window)\n";
    const WObjRecord& record = *window;
    const Frame frame = FrameOf(record);
    if (const WPaneRecord* pane = detail::TreePaneOf(record))
        return Framed(record, TreeLines(*pane, frame.columns, frame.lines));
    return Framed(record, DialogLines(record, frame.columns));
}

DrawnLayout DrawLayout(WObjHandle window) {
    DrawnLayout layout;
    if (!detail::WindowExists(window)) return layout;
    const Frame frame = FrameOf(*window);
    layout.rowOfLine.assign(static_cast<std::size_t>(frame.lines + 2 * kBorder), -1);
    if (const WPaneRecord* pane = detail::TreePaneOf(*window)) LayTree(*pane, frame, layout);
    else LayDialog(*window, layout);
    return layout;
}

std::string Describe(WObjHandle window) {
    if (!detail::WindowExists(window)) return "no such window";
    return "window \"" + window->title + "\" " + std::to_string(window->width) + "x" + std::to_string(window->height);
}

}  // namespace kx
