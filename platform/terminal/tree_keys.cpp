/*
 * Turns key presses and mouse events in the tree window into at most one kx::Input each, and
 * changes the selection and the picked row directly. TreeKey first brings the selection back
 * inside the rows, then offers the key to WindowKey; the row keys get it only if it is still
 * unused and there are rows. TreeMouse::Event works across events: a press remembers its cell, and
 * the release after it decides between click, double click and drag. An empty answer means there
 * is no input to pass on, though the selection may have changed.
 */
#include "platform/terminal/tree_keys.h"

#include <algorithm>

namespace term {
namespace {

constexpr int kWheelRows = 3;
// The drawing's first line inside the border holds the column headings; rows follow.
constexpr int kFirstRowLine = 2;

kx::Input Made(kx::Input::Kind kind, int row = 0, int column = 0) {
    kx::Input input;
    input.kind = kind;
    input.row = row;
    input.column = column;
    return input;
}

int RowCount(const TreeScreen& screen) { return static_cast<int>(screen.rows.size()); }

// The top row that shows the last row on the window's last line: scrolling stops there, so that
// a tree that fits is never scrolled into empty space.
int LastTopRow(const TreeScreen& screen) { return std::max(0, RowCount(screen) - std::max(1, screen.pageRows)); }

// Every scroll here is made by this function, so callers may pass a value beyond either end, as
// PageUp does near the top.
kx::Input ScrollTo(const TreeScreen& screen, int value) {
    kx::Input input = Made(kx::Input::Kind::Scroll);
    input.value = std::clamp(value, 0, LastTopRow(screen));
    return input;
}

const kx::TreeRow& RowOf(const TreeScreen& screen, int row) { return screen.rows[static_cast<std::size_t>(row)]; }

}  // namespace

// Scrolls by the least that brings the selected row into view. With 20 rows, a page of 8 and top
// row 0, selecting row 8 gives 8 - 8 + 1 = 1, so rows 1 to 8 show.
std::optional<kx::Input> Follow(const TreeSelection& selection, const TreeScreen& screen) {
    const int page = std::max(1, screen.pageRows);
    if (selection.row < screen.topRow) return ScrollTo(screen, selection.row);
    if (selection.row >= screen.topRow + page) return ScrollTo(screen, selection.row - page + 1);
    return std::nullopt;
}

namespace {

std::optional<kx::Input> MoveTo(TreeSelection& selection, const TreeScreen& screen, int row) {
    selection.row = std::clamp(row, 0, std::max(0, RowCount(screen) - 1));
    return Follow(selection, screen);
}

// Rows run depth-first, so the nearest row above with a smaller depth is the parent: for depths 0,
// 1, 2, 2, row 3 gives row 1. A top-level row gives itself, so Left leaves the selection there.
int ParentOf(const TreeScreen& screen, int row) {
    const int depth = RowOf(screen, row).depth;
    for (int above = row - 1; above >= 0; --above)
        if (RowOf(screen, above).depth < depth) return above;
    return row;
}

// Left folds an open row, else goes to its parent; Right unfolds a closed row, else goes to its
// first child.
std::optional<kx::Input> Fold(TreeSelection& selection, const TreeScreen& screen, bool open) {
    const kx::TreeRow& row = RowOf(screen, selection.row);
    const bool hasChildren = row.childCount > 0;
    if (hasChildren && (row.open != 0) != open)
        return Made(open ? kx::Input::Kind::Expand : kx::Input::Kind::Collapse, selection.row);
    if (!open) return MoveTo(selection, screen, ParentOf(screen, selection.row));
    // The row is open here, so its first child is the very next row.
    if (hasChildren) return MoveTo(selection, screen, selection.row + 1);
    return std::nullopt;
}

std::optional<kx::Input> Drop(TreeSelection& selection, bool top) {
    if (!selection.picked) return std::nullopt;
    kx::Input input = Made(top ? kx::Input::Kind::DragTop : kx::Input::Kind::DragOnto, *selection.picked);
    input.target = selection.row;
    selection.picked.reset();
    return input;
}

std::optional<kx::Input> CharKey(TreeSelection& selection, char c) {
    switch (c) {
        case 'm':
            // An empty pick equals no row, so the first m picks; m on the picked row lets it go,
            // and on another row it moves the pick there.
            if (selection.picked == selection.row) selection.picked.reset();
            else selection.picked = selection.row;
            return std::nullopt;
        case 'p': return Drop(selection, false);
        case 't': return Drop(selection, true);
        default: return std::nullopt;
    }
}

// Keys that mean something with no rows at all.
std::optional<kx::Input> WindowKey(TreeSelection& selection, const TreeScreen& screen, KeyPress key, bool& used) {
    // An empty answer can come from a handled key or an unknown one; used tells TreeKey which it
    // was.
    used = true;
    const int page = std::max(1, screen.pageRows);
    switch (key.key) {
        // Escape first lets go of a picked row; with none it closes the window, as q does.
        case Key::Escape:
            if (!selection.picked) return Made(kx::Input::Kind::Close);
            selection.picked.reset();
            return std::nullopt;
        case Key::PageUp: return ScrollTo(screen, screen.topRow - page);
        case Key::PageDown: return ScrollTo(screen, screen.topRow + page);
        case Key::Tab: selection.column = (selection.column + 1) % std::max(1, screen.columns); return std::nullopt;
        case Key::BackTab:
            // The column count is added before 1 is taken away because % keeps a negative sign:
            // with 3 columns, column 0 gives 2 % 3 = 2.
            selection.column = (selection.column + screen.columns - 1) % std::max(1, screen.columns);
            return std::nullopt;
        case Key::Char:
            if (key.ch == 'q') return Made(kx::Input::Kind::Close);
            break;
        default: break;
    }
    used = false;
    return std::nullopt;
}

}  // namespace

// The selection holds row numbers, not items, so it can point past the end once rows have gone.
// Row and column are pulled back to the nearest valid one, or to 0 when there are none; a pick
// past the end is let go, since the nearest row would be a different one.
void KeepInside(TreeSelection& selection, const TreeScreen& screen) {
    selection.row = std::clamp(selection.row, 0, std::max(0, RowCount(screen) - 1));
    selection.column = std::clamp(selection.column, 0, std::max(0, screen.columns - 1));
    if (selection.picked && *selection.picked >= RowCount(screen)) selection.picked.reset();
}

std::optional<kx::Input> TreeKey(TreeSelection& selection, const TreeScreen& screen, KeyPress key) {
    KeepInside(selection, screen);
    bool used = false;
    std::optional<kx::Input> input = WindowKey(selection, screen, key, used);
    // The row keys index the rows by selection.row, which is valid only when there is at least one
    // row.
    if (used || screen.rows.empty()) return input;
    switch (key.key) {
        case Key::Up: return MoveTo(selection, screen, selection.row - 1);
        case Key::Down: return MoveTo(selection, screen, selection.row + 1);
        case Key::Home: return MoveTo(selection, screen, 0);
        case Key::End: return MoveTo(selection, screen, RowCount(screen) - 1);
        case Key::Left: return Fold(selection, screen, false);
        case Key::Right: return Fold(selection, screen, true);
        case Key::Space: return Made(kx::Input::Kind::Click, selection.row, selection.column);
        case Key::Enter:
            if (selection.picked) return Drop(selection, false);
            return Made(kx::Input::Kind::DoubleClick, selection.row, selection.column);
        case Key::Char: return CharKey(selection, key.ch);
        default: return std::nullopt;
    }
}

namespace {

// Starts from the headings' line, so with no rows shown the whole tree area counts as below the
// last row.
int LastRowLine(const kx::DrawnLayout& layout) {
    int last = kFirstRowLine - 1;
    for (int line = 0; line < static_cast<int>(layout.rowOfLine.size()); ++line)
        if (layout.rowOfLine[static_cast<std::size_t>(line)] >= 0) last = line;
    return last;
}

bool InTreeArea(const kx::DrawnLayout& layout, int line, int column) {
    const int bottomBorder = static_cast<int>(layout.rowOfLine.size()) - 1;
    const int rightEdge = layout.scrollerColumn >= 0 ? layout.scrollerColumn - 1 : INT32_MAX;
    return line >= kFirstRowLine && line < bottomBorder && column >= 1 && column < rightEdge;
}

int RowAtLine(const kx::DrawnLayout& layout, int line) {
    if (line < 0 || line >= static_cast<int>(layout.rowOfLine.size())) return -1;
    return layout.rowOfLine[static_cast<std::size_t>(line)];
}

// The last cell starting at or before the column, given ascending starts; anything left of the
// first start counts as column 0.
int ColumnAt(const kx::DrawnLayout& layout, int column) {
    int found = 0;
    for (std::size_t index = 0; index < layout.cellStarts.size(); ++index)
        if (layout.cellStarts[index] <= column) found = static_cast<int>(index);
    return found;
}

// A click on the scroller's column puts the top row in proportion to the line clicked.
std::optional<kx::Input> ScrollerClick(const TreeScreen& screen, const kx::DrawnLayout& layout, int line) {
    const int lines = static_cast<int>(layout.rowOfLine.size()) - 2;  // inside the borders
    const int rows = RowCount(screen);
    // A single line would make the divisor below 0.
    if (lines <= 1 || rows <= 1) return ScrollTo(screen, 0);
    return ScrollTo(screen, std::clamp(line - 1, 0, lines - 1) * (rows - 1) / (lines - 1));
}

}  // namespace

std::optional<kx::Input> TreeMouse::Event(TreeSelection& selection, const TreeScreen& screen,
                                          const kx::DrawnLayout& layout, const MouseEvent& event) {
    switch (event.kind) {
        case MouseEvent::Kind::WheelUp: return ScrollTo(screen, screen.topRow - kWheelRows);
        case MouseEvent::Kind::WheelDown: return ScrollTo(screen, screen.topRow + kWheelRows);
        case MouseEvent::Kind::Press: {
            // Forgets a press whose release never came, so a press outside the rows leaves no old
            // cell for the next release to act on.
            pressed_.reset();
            if (layout.scrollerColumn >= 0 && event.column == layout.scrollerColumn)
                return ScrollerClick(screen, layout, event.line);
            const int row = RowAtLine(layout, event.line);
            if (row < 0 || !InTreeArea(layout, event.line, event.column)) return std::nullopt;
            pressed_ = Cell{row, ColumnAt(layout, event.column)};
            selection.row = row;
            selection.column = pressed_->column;
            return std::nullopt;
        }
        case MouseEvent::Kind::Release: break;
    }
    if (!pressed_) return std::nullopt;
    const Cell from = *pressed_;
    // Cleared before the area check, so a release outside the tree area cancels the drag.
    pressed_.reset();
    if (!InTreeArea(layout, event.line, event.column)) return std::nullopt;
    const int row = RowAtLine(layout, event.line);
    if (row < 0) {
        // Only the space under the last row stands for the top level; a line without a row further
        // up does nothing.
        if (event.line <= LastRowLine(layout)) return std::nullopt;
        selection.picked.reset();
        kx::Input input = Made(kx::Input::Kind::DragTop, from.row);
        return input;
    }
    if (row != from.row) {
        kx::Input input = Made(kx::Input::Kind::DragOnto, from.row);
        input.target = row;
        selection.row = row;
        return input;
    }
    const Cell cell{row, ColumnAt(layout, event.column)};
    // The times compared are those of the two releases, not of the presses.
    const bool twice = lastClick_ && lastClick_->cell.row == cell.row && lastClick_->cell.column == cell.column &&
                       event.millis - lastClick_->millis <= kDoubleClickMillis;
    if (twice) {
        // Forgotten so that a third quick click starts a new single click instead of making
        // another double click.
        lastClick_.reset();
        return Made(kx::Input::Kind::DoubleClick, cell.row, cell.column);
    }
    lastClick_ = Click{cell, event.millis};
    return Made(kx::Input::Kind::Click, cell.row, cell.column);
}

}  // namespace term
