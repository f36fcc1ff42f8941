// Windows drawn as text, on a fixed scale: one character column per 8 units of width, one line per
// 16 units of height. A frame carries the title; a tree window shows its column headings, its rows
// from the top row on with guide lines and fold markers, and its scroller along the right edge; a
// dialog shows its field and buttons. Texts too long for their cell end in "…".
#include <algorithm>

#include "platform/kxtools3/model.h"
#include "platform/kxtools3/text_cells.h"

namespace kx {
namespace {

using detail::CellCount;
using detail::Fitted;
using detail::Printable;

constexpr int kNarrowestFrame = 12;  // characters, borders included
constexpr int kLowestFrame = 3;      // lines, borders included
constexpr char kScrollThumb = '#';
constexpr char kScrollTrack = ':';

// Each level of the tree takes two cells: its guide line, or the row's connector and a dash.
constexpr const char* kGuideGoesOn = "\u2502 ";           // "│ ": an ancestor with siblings still to come
constexpr const char* kGuideEnded = "  ";                 // the ancestor was the last of its list
constexpr const char* kConnectorMiddle = "\u251c\u2500";  // "├─"
constexpr const char* kConnectorLast = "\u2514\u2500";    // "└─"
constexpr const char* kMarkerOpen = "\u25be";             // "▾"
constexpr const char* kMarkerClosed = "\u25b8";           // "▸"
constexpr const char* kMarkerLeafBelow = "\u2500";        // "─": a child's connector runs on to its name
constexpr const char* kMarkerLeafTop = " ";

struct Frame {
    int columns;  // inside the borders
    int lines;
};

Frame FrameOf(const WObjRecord& window) {
    return {std::max(kNarrowestFrame, window.width / kDrawUnitsPerColumn) - 2,
            std::max(kLowestFrame, window.height / kDrawUnitsPerLine) - 2};
}

std::string TopBorder(const std::string& title, int columns) {
    std::string top = "- " + Printable(title) + " ";
    const int cells = CellCount(top);
    top = cells <= columns ? top + std::string(static_cast<std::size_t>(columns - cells), '-') : Fitted(top, columns);
    return "+" + top + "+\n";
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

// For each row, whether it is the last of its list: no row of its depth follows before a row
// nearer the top level does.
std::vector<bool> LastOfTheirLists(const std::vector<TreeRow>& rows) {
    std::vector<bool> last(rows.size());
    std::vector<bool> followed;  // by depth: a row of that depth comes later in the same list
    for (std::size_t row = rows.size(); row-- > 0;) {
        const auto depth = static_cast<std::size_t>(std::max(0, rows[row].depth));
        followed.resize(std::max(followed.size(), depth + 1));
        last[row] = !followed[depth];
        followed[depth] = true;
        followed.resize(depth + 1);  // deeper rows further down belong to other lists
    }
    return last;
}

const char* Marker(const TreeRow& row) {
    if (row.childCount > 0) return row.open != 0 ? kMarkerOpen : kMarkerClosed;
    return row.depth > 0 ? kMarkerLeafBelow : kMarkerLeafTop;
}

// Guide lines down from every ancestor that has siblings still to come, then the row's own
// connector: a row without one is at the top level, whatever its indent.
class TreeGuides {
public:
    explicit TreeGuides(const std::vector<TreeRow>& rows) : last_(LastOfTheirLists(rows)) {}

    // Takes in each row in turn, shown or not: the guides of a row depend on the rows above it.
    void Pass(const std::vector<TreeRow>& rows, std::size_t row) {
        const auto depth = static_cast<std::size_t>(std::max(0, rows[row].depth));
        ancestorGoesOn_.resize(depth + 1);
        ancestorGoesOn_[depth] = !last_[row];
    }

    // The prefix of the row passed last; only the rows shown need one, which in a deep tree is
    // long.
    std::string Prefix(const std::vector<TreeRow>& rows, std::size_t row) const {
        const auto depth = static_cast<std::size_t>(std::max(0, rows[row].depth));
        std::string prefix;
        for (std::size_t level = 1; level < depth; ++level)
            prefix += ancestorGoesOn_[level] ? kGuideGoesOn : kGuideEnded;
        if (depth > 0) prefix += last_[row] ? kConnectorLast : kConnectorMiddle;
        return prefix + Marker(rows[row]) + " ";
    }

private:
    std::vector<bool> last_;
    std::vector<bool> ancestorGoesOn_;  // by depth, for the rows above the current one
};

std::vector<std::string> TreeLines(const WPaneRecord& pane, int columns, int lines) {
    const bool scroller = pane.scroller != nullptr;
    const int treeColumns = scroller ? columns - 2 : columns;
    const std::vector<int> widths = CharacterWidths(pane, treeColumns);
    std::vector<std::string> titles;
    for (const detail::Column& column : pane.columns) titles.push_back(column.title);
    std::vector<std::string> inside{Cells(titles, widths)};
    const int rows = static_cast<int>(pane.rows.size());
    const int top = std::clamp(pane.topRow, 0, rows);
    // The guides of the rows shown depend on the rows above them.
    TreeGuides guides(pane.rows);
    for (int row = 0; row < rows && static_cast<int>(inside.size()) < lines; ++row) {
        guides.Pass(pane.rows, static_cast<std::size_t>(row));
        if (row < top) continue;
        const TreeRow& shown = pane.rows[static_cast<std::size_t>(row)];
        inside.push_back(
            Cells({guides.Prefix(pane.rows, static_cast<std::size_t>(row)) + shown.text0, shown.text1}, widths));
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

// The buttons side by side at the right of their line, and the cells each one takes there.
struct ButtonRow {
    std::string text;
    std::vector<DrawnButton> buttons;  // line still to be filled in
};

ButtonRow ButtonsOf(const ICompRecord& comp, int columns) {
    std::vector<std::string> drawn;
    int cells = 0;
    for (int index = 0; index < comp.buttons; ++index) {
        const auto label = comp.itemLabels.find(index);
        drawn.push_back("[ " + Printable(label != comp.itemLabels.end() ? label->second : "") + " ]");
        cells += (index == 0 ? 0 : 1) + CellCount(drawn.back());
    }
    ButtonRow row{std::string(static_cast<std::size_t>(std::max(0, columns - cells)), ' '), {}};
    for (int index = 0; index < comp.buttons; ++index) {
        if (index > 0) row.text += ' ';
        const int from = CellCount(row.text);
        row.text += drawn[static_cast<std::size_t>(index)];
        row.buttons.push_back({index, -1, from, CellCount(row.text)});
    }
    return row;
}

std::string ComponentLine(const ICompRecord& comp, int columns) {
    if (comp.kind == kCompTextField) return FieldPrefix(comp) + comp.text + "]";
    if (comp.kind == kCompScroller) return "scroller at " + std::to_string(comp.value);
    return ButtonsOf(comp, columns).text;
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

void LayDialog(const WObjRecord& window, const Frame& frame, DrawnLayout& layout) {
    const std::vector<const ICompRecord*> shown = DialogComponents(window);
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const ICompRecord& comp = *shown[index];
        const int line = kBorder + static_cast<int>(index);
        if (line >= kBorder + frame.lines) break;  // below the frame: not drawn
        if (comp.kind == kCompTextField && layout.fieldLine < 0) {
            layout.fieldLine = line;
            layout.fieldColumn = kBorder + CellCount(Printable(FieldPrefix(comp)));
        }
        if (comp.kind != kCompButtonGroup) continue;
        for (DrawnButton button : ButtonsOf(comp, frame.columns).buttons) {
            if (button.from >= frame.columns) continue;  // cut off by the frame
            button.line = line;
            button.from += kBorder;
            button.to = kBorder + std::min(button.to, frame.columns);
            layout.buttons.push_back(button);
        }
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
    else LayDialog(*window, frame, layout);
    return layout;
}

std::string Describe(WObjHandle window) {
    if (!detail::WindowExists(window)) return "no such window";
    return "window \"" + window->title + "\" " + std::to_string(window->width) + "x" + std::to_string(window->height);
}

}  // namespace kx
