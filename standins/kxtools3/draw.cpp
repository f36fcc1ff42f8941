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
using detail::Printable;
using detail::PrintableCut;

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

// How deep rows are indented so that a name keeps at least half of its column: every level takes
// two cells while the deepest row shown fits so; past that the deepest levels take one cell each,
// the levels nearer the top keeping two, as many as still lets the deepest row fit; when even one
// cell a level is too much, a row that would not fit shows "…" for the levels nearest the top.
struct Indent {
    int wideLevels = 0;  // levels 1 to this take two cells, deeper ones one
    int guideRoom = 0;   // cells for the guide lines, before the connector, marker and space
};

constexpr int kOwnCells = 4;  // a child's connector, its marker and the space before its name

// The cells a row's prefix takes with every level two cells wide.
int WidePrefixCells(int depth) { return 2 * std::max(0, depth) + 2; }

Indent IndentFor(const std::vector<TreeRow>& rows, int nameColumn) {
    const int room = std::max(0, nameColumn - 1) / 2;
    int deepest = 0;
    for (const TreeRow& row : rows) deepest = std::max(deepest, row.depth);
    const int guides = std::max(0, room - kOwnCells);
    if (WidePrefixCells(deepest) <= room) return {deepest, guides};
    return {std::clamp(room - deepest - 3, 0, deepest), guides};
}

// Guide lines down from every ancestor that has siblings still to come, then the row's own
// connector: a row without one is at the top level, whatever its indent.
class TreeGuides {
public:
    TreeGuides(const std::vector<TreeRow>& rows, Indent indent) : last_(LastOfTheirLists(rows)), indent_(indent) {}

    // Takes in each row in turn, shown or not: the guides of a row depend on the rows above it.
    void Pass(const std::vector<TreeRow>& rows, std::size_t row) {
        const auto depth = static_cast<std::size_t>(std::max(0, rows[row].depth));
        ancestorGoesOn_.resize(depth + 1);
        ancestorGoesOn_[depth] = !last_[row];
    }

    // The prefix of the row passed last; only the rows shown need one, which in a deep tree is
    // long.
    std::string Prefix(const std::vector<TreeRow>& rows, std::size_t row) const {
        const int depth = std::max(0, rows[row].depth);
        const int levels = std::max(0, depth - 1);
        const int cells = levels + std::min(levels, indent_.wideLevels);
        std::string prefix;
        int firstLevel = 1;
        int wideLevels = indent_.wideLevels;
        if (cells > indent_.guideRoom) {
            // The levels nearest the row are kept, a cell each, after "…" for the others.
            if (indent_.guideRoom > 0) prefix = detail::kCutMark;
            firstLevel = std::max(1, levels + 1 - std::max(0, indent_.guideRoom - 1));
            wideLevels = 0;
        }
        for (int level = firstLevel; level <= levels; ++level) {
            const bool wide = level <= wideLevels;
            prefix += ancestorGoesOn_[static_cast<std::size_t>(level)] ? (wide ? kGuideGoesOn : kGuideGoesOnNarrow)
                                                                       : (wide ? kGuideEnded : kGuideEndedNarrow);
        }
        if (depth > 0) prefix += last_[row] ? kConnectorLast : kConnectorMiddle;
        return prefix + Marker(rows[row]) + " ";
    }

private:
    std::vector<bool> last_;
    Indent indent_;
    std::vector<bool> ancestorGoesOn_;  // by depth, for the rows above the current one
};

// The cells a column's texts need whole: its heading, and each row's text (after the prefix, with
// every level two cells wide, in the first column) and the space before the next column.
std::vector<int> Needs(const WPaneRecord& pane) {
    std::vector<int> needs;
    for (std::size_t column = 0; column < pane.columns.size(); ++column) {
        const bool last = column + 1 == pane.columns.size();
        int need = detail::PrintableCells(pane.columns[column].title);
        for (const TreeRow& row : pane.rows) {
            if (column > 1) break;  // a row has texts for two columns
            const std::string& cell = column == 0 ? row.text0 : row.text1;
            const int prefix = column == 0 ? WidePrefixCells(row.depth) : 0;
            need = std::max(need, prefix + detail::PrintableCells(cell));
        }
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
    const int rows = static_cast<int>(pane.rows.size());
    const int top = std::clamp(pane.topRow, 0, rows);
    // The guides of the rows shown depend on the rows above them.
    TreeGuides guides(pane.rows, IndentFor(pane.rows, widths.empty() ? 0 : widths.front()));
    for (int row = 0; row < rows && static_cast<int>(inside.size()) < lines; ++row) {
        guides.Pass(pane.rows, static_cast<std::size_t>(row));
        if (row < top) continue;
        const TreeRow& shown = pane.rows[static_cast<std::size_t>(row)];
        inside.push_back(
            Cells({shown.text0, shown.text1}, widths, true, guides.Prefix(pane.rows, static_cast<std::size_t>(row))));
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
