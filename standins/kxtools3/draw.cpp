// Windows drawn as text, on a fixed scale: one character column per 8 units of width, one line per
// 16 units of height. A frame carries the title; a tree window shows its column headings, its rows
// from the top row on with guide lines and fold markers, and its scroller along the right edge; a
// dialog shows its field and buttons. A name too long for its cell keeps its start and its end
// around "…" (rows), other texts end in "…" (headings, titles). East Asian wide characters take
// two cells, combining marks none.
#include <algorithm>

#include "base/text/display_width.h"
#include "standins/kxtools3/model.h"
#include "standins/kxtools3/text_cells.h"

namespace kx {
namespace {

using detail::CellCount;
using detail::Fitted;
using detail::PaneTree;
using detail::Printable;
using detail::PrintableCut;
using detail::ShownSpan;
using detail::WidePrefixCells;

constexpr int kNarrowestFrame = 12;  // characters, borders included
constexpr int kLowestFrame = 3;      // lines, borders included
constexpr char kScrollThumb = '#';
constexpr char kScrollTrack = ':';
constexpr int kHeadingLines = 1;  // the tree's column headings, above its rows

// Each level of the tree takes two cells: its guide line, or the row's connector and a dash.
constexpr const char* kGuideGoesOn = "\u2502 ";       // "│ ": an ancestor with siblings still to come
constexpr const char* kGuideEnded = "  ";             // the ancestor was the last of its list
constexpr const char* kGuideGoesOnNarrow = "\u2502";  // the same a cell wide, deep in the tree
constexpr const char* kGuideEndedNarrow = " ";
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
    const std::string framed = "- " + title + " ";
    std::string top = Printable(framed);
    const int cells = CellCount(top);
    top = cells <= columns ? top + std::string(static_cast<std::size_t>(columns - cells), '-')
                           : Fitted(PrintableCut(framed, columns, false), columns);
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

// The cells side by side, each but the last keeping a space from its neighbour; a text too long
// for its cell is cut at its end (headings) or in its middle (rows), after the prefix that the
// first cell begins with.
std::string Cells(const std::vector<std::string>& cells, const std::vector<int>& widths, bool middle,
                  const std::string& prefix = {}) {
    std::string line;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const bool last = i + 1 == widths.size();
        const int room = widths[i] - (last ? 0 : 1);
        const std::string before = i == 0 ? prefix : std::string();
        const int left = room - CellCount(before);
        const std::string cut = left <= 0 || i >= cells.size() ? "" : PrintableCut(cells[i], left, middle);
        line += Fitted(Fitted(before, std::min(room, CellCount(before))) + cut, widths[i]);
    }
    return line;
}

const char* Marker(const PaneTree::Item& row) {
    if (row.childCount > 0) return row.open ? kMarkerOpen : kMarkerClosed;
    return row.depth > 0 ? kMarkerLeafBelow : kMarkerLeafTop;
}

// How deep rows are indented so that a name keeps at least half of its column: every level takes
// two cells while the deepest row shown fits so; past that the deepest levels take one cell each,
// the levels nearer the top keeping two, as many as still lets the deepest row fit; when even one
// cell a level is too much, a row that would not fit shows "…" for the levels nearest the top.
struct Indent {
    int wideLevels = 0;  // levels 1 to this take two cells, deeper ones one
    int guideRoom = 0;   // cells for the guide lines, before the connector, marker and space
};

constexpr int kOwnCells = 4;  // a child's connector, its marker and the space before its name

Indent IndentFor(int deepest, int nameColumn) {
    const int room = std::max(0, nameColumn - 1) / 2;
    const int guides = std::max(0, room - kOwnCells);
    if (WidePrefixCells(deepest) <= room) return {deepest, guides};
    return {std::clamp(room - deepest - 3, 0, deepest), guides};
}

// Guide lines down from every ancestor that has siblings still to come, then the row's own
// connector: a row without one is at the top level, whatever its indent. Only the levels nearest
// the row are drawn in a deep tree, so a row's prefix costs the cells it takes, not its depth.
std::string Prefix(const PaneTree& tree, std::int32_t index, const Indent& indent) {
    const PaneTree::Item& row = tree.At(index);
    const int depth = std::max(0, row.depth);
    const int levels = std::max(0, depth - 1);
    const int cells = levels + std::min(levels, indent.wideLevels);
    std::string prefix;
    int firstLevel = 1;
    int wideLevels = indent.wideLevels;
    if (cells > indent.guideRoom) {
        // The levels nearest the row are kept, a cell each, after "…" for the others.
        if (indent.guideRoom > 0) prefix = detail::kCutMark;
        firstLevel = std::max(1, levels + 1 - std::max(0, indent.guideRoom - 1));
        wideLevels = 0;
    }
    // Whether the ancestor at each level drawn has siblings still to come, found on the way up.
    std::vector<bool> goesOn(static_cast<std::size_t>(std::max(0, levels - firstLevel + 1)));
    for (std::int32_t above = row.parent; above != PaneTree::kNone && tree.At(above).depth >= firstLevel;
         above = tree.At(above).parent)
        if (tree.At(above).depth <= levels)
            goesOn[static_cast<std::size_t>(tree.At(above).depth - firstLevel)] = !tree.IsLast(above);
    for (int level = firstLevel; level <= levels; ++level) {
        const bool wide = level <= wideLevels;
        prefix += goesOn[static_cast<std::size_t>(level - firstLevel)] ? (wide ? kGuideGoesOn : kGuideGoesOnNarrow)
                                                                       : (wide ? kGuideEnded : kGuideEndedNarrow);
    }
    if (depth > 0) prefix += tree.IsLast(index) ? kConnectorLast : kConnectorMiddle;
    return prefix + Marker(row) + " ";
}

// The cells a column's texts need whole: its heading, and each row's text (after the prefix, with
// every level two cells wide, in the first column) and the space before the next column.
std::vector<int> Needs(const WPaneRecord& pane) {
    const ShownSpan shown = pane.tree.Shown();
    std::vector<int> needs;
    for (std::size_t column = 0; column < pane.columns.size(); ++column) {
        const bool last = column + 1 == pane.columns.size();
        int need = detail::PrintableCells(pane.columns[column].title);
        // A row has texts for two columns.
        if (shown.rows > 0 && column < 2) need = std::max(need, column == 0 ? shown.needs0 : shown.needs1);
        needs.push_back(need + (last ? 0 : 1));
    }
    return needs;
}

// Two columns keep the shares the pane's widths ask for while both need them; one whose texts
// need less lends the rest to the other.
std::vector<int> TreeWidths(const WPaneRecord& pane, int available) {
    std::vector<int> widths = CharacterWidths(pane, available);
    if (widths.size() != 2) return widths;
    const std::vector<int> needs = Needs(pane);
    for (std::size_t lender = 0; lender < 2; ++lender) {
        const std::size_t other = 1 - lender;
        if (needs[lender] < widths[lender] && needs[other] > widths[other]) {
            widths[lender] = needs[lender];
            widths[other] = available - needs[lender];
            break;
        }
    }
    return widths;
}

std::vector<std::string> TreeLines(const WPaneRecord& pane, int columns, int lines) {
    const bool scroller = pane.scroller != nullptr;
    const int treeColumns = scroller ? columns - 2 : columns;
    const std::vector<int> widths = TreeWidths(pane, treeColumns);
    std::vector<std::string> titles;
    for (const detail::Column& column : pane.columns) titles.push_back(column.title);
    std::vector<std::string> inside{Cells(titles, widths, false)};
    const PaneTree& tree = pane.tree;
    const int rows = tree.ShownCount();
    const Indent indent = IndentFor(tree.Shown().deepest, widths.empty() ? 0 : widths.front());
    // Only the rows drawn are visited, from the top row on.
    for (std::int32_t index = tree.ItemOfRow(std::clamp(pane.topRow, 0, rows));
         index != PaneTree::kNone && static_cast<int>(inside.size()) < lines; index = tree.NextShown(index)) {
        const PaneTree::Item& shown = tree.At(index);
        inside.push_back(Cells({shown.text0, shown.text1}, widths, true, Prefix(tree, index, indent)));
    }
    if (!scroller) return inside;
    inside.resize(static_cast<std::size_t>(lines));
    // The thumb runs from the first line, at the first row, to the last, where the last row shows
    // on the last line (or any top row past it).
    const int lastTop = std::max(0, rows - (lines - kHeadingLines));
    const int value = pane.scroller->value;
    const int thumb = value <= 0 ? 0 : value >= lastTop ? lines - 1 : value * (lines - 1) / lastTop;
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
    for (const ICompRecord* comp : DialogComponents(window))
        inside.push_back(PrintableCut(ComponentLine(*comp, columns), columns, false));
    return inside;
}

// Lines and columns of the drawing count its borders: the first line inside is line 1.
constexpr int kBorder = 1;

void LayTree(const WPaneRecord& pane, const Frame& frame, DrawnLayout& layout) {
    const bool scroller = pane.scroller != nullptr;
    const int treeColumns = scroller ? frame.columns - 2 : frame.columns;
    int start = kBorder;
    for (const int width : TreeWidths(pane, treeColumns)) {
        layout.cellStarts.push_back(start);
        start += width;
    }
    if (scroller) layout.scrollerColumn = kBorder + treeColumns + 1;
    const int rows = pane.tree.ShownCount();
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
        return detail::InDrawingCharset(Framed(record, TreeLines(*pane, frame.columns, frame.lines)));
    return detail::InDrawingCharset(Framed(record, DialogLines(record, frame.columns)));
}

DrawnLayout DrawLayout(WObjHandle window) {
    DrawnLayout layout;
    if (!detail::WindowExists(window)) return layout;
    const Frame frame = FrameOf(*window);
    layout.rowOfLine.assign(static_cast<std::size_t>(frame.lines) + 2 * std::size_t{kBorder}, -1);
    if (const WPaneRecord* pane = detail::TreePaneOf(*window)) LayTree(*pane, frame, layout);
    else LayDialog(*window, frame, layout);
    return layout;
}

std::string Describe(WObjHandle window) {
    if (!detail::WindowExists(window)) return "no such window";
    return "window \"" + window->title + "\" " + std::to_string(window->width) + "x" + std::to_string(window->height);
}

}  // namespace kx
