#include "standins/terminal/tree_keys.h"

#include <algorithm>

namespace term {

kx::TreeRow ShownRows::Row(int row) const {
    std::vector<kx::TreeRow> one = Rows(row, 1);
    return one.empty() ? kx::TreeRow{} : std::move(one.front());
}

std::vector<kx::TreeRow> RowList::Rows(int first, int count) const {
    std::vector<kx::TreeRow> rows;
    for (int row = std::max(0, first); row < Count() && count-- > 0; ++row)
        rows.push_back(rows_[static_cast<std::size_t>(row)]);
    return rows;
}

int RowList::Parent(int row) const {
    if (row < 0 || row >= Count()) return -1;
    const int depth = rows_[static_cast<std::size_t>(row)].depth;
    for (int above = row - 1; above >= 0; --above)
        if (rows_[static_cast<std::size_t>(above)].depth < depth) return above;
    return -1;
}

int RowList::TopLevelPlace(int row) const {
    if (row < 0 || row >= Count()) return -1;
    int place = -1;
    for (int above = 0; above <= row; ++above)
        if (rows_[static_cast<std::size_t>(above)].depth == 0) ++place;
    return std::max(0, place);
}

int RowList::RowOfItem(const void* item) const {
    for (int row = 0; row < Count(); ++row)
        if (rows_[static_cast<std::size_t>(row)].item == item) return row;
    return -1;
}

namespace {

constexpr int kWheelRows = 3;
// The drawing's first line inside the border holds the column headings; rows follow.
constexpr int kFirstRowLine = 2;

// The top row that shows the last row on the window's last line: scrolling stops there, so that
// a tree that fits is never scrolled into empty space.
int LastTopRow(const TreeScreen& screen) { return std::max(0, screen.RowCount() - std::max(1, screen.pageRows)); }

kx::Input ScrollTo(const TreeScreen& screen, int value) {
    return kx::Input::Scroll(std::clamp(value, 0, LastTopRow(screen)));
}

// The top row that shows the selected row, nearest to `top`.
int TopShowing(const TreeSelection& selection, const TreeScreen& screen, int top) {
    const int page = std::max(1, screen.pageRows);
    if (selection.row < top) return selection.row;
    if (selection.row >= top + page) return selection.row - page + 1;
    return top;
}

}  // namespace

std::optional<kx::Input> Follow(const TreeSelection& selection, const TreeScreen& screen) {
    const int top = TopShowing(selection, screen, screen.topRow);
    if (top == screen.topRow) return std::nullopt;
    return ScrollTo(screen, top);
}

namespace {

std::optional<kx::Input> MoveTo(TreeSelection& selection, const TreeScreen& screen, int row) {
    selection.row = std::clamp(row, 0, std::max(0, screen.RowCount() - 1));
    return Follow(selection, screen);
}

int ParentOf(const TreeScreen& screen, int row) {
    const int parent = screen.rows->Parent(row);
    return parent >= 0 ? parent : row;
}

// Left folds an open row, else goes to its parent; Right unfolds a closed row, else goes to its
// first child.
std::optional<kx::Input> Fold(TreeSelection& selection, const TreeScreen& screen, bool open) {
    const kx::TreeRow row = screen.Row(selection.row);
    const bool hasChildren = row.childCount > 0;
    if (hasChildren && (row.open != 0) != open)
        return open ? kx::Input::Expand(selection.row) : kx::Input::Collapse(selection.row);
    if (!open) return MoveTo(selection, screen, ParentOf(screen, selection.row));
    if (hasChildren) return MoveTo(selection, screen, selection.row + 1);
    return std::nullopt;
}

// How many top-level rows come before the top-level row that the row is, or is under.
int TopLevelPlace(const TreeScreen& screen, int row) { return std::max(0, screen.rows->TopLevelPlace(row)); }

// How many rows are at the top level.
int TopLevelCount(const TreeScreen& screen) {
    return screen.RowCount() > 0 ? TopLevelPlace(screen, screen.RowCount() - 1) + 1 : 0;
}

std::optional<kx::Input> Drop(TreeSelection& selection, const TreeScreen& screen, bool top) {
    if (!selection.picked) return std::nullopt;
    const int picked = *selection.picked;
    selection.picked.reset();
    if (!top) return kx::Input::DragOnto(picked, selection.row);
    // The list position counts the top level without the dragged row: before the selected
    // top-level row is one place up when the dragged row came before it.
    const int before = TopLevelPlace(screen, selection.row);
    const bool pickedBefore = screen.Row(picked).depth == 0 && TopLevelPlace(screen, picked) < before;
    const int position = before - (pickedBefore ? 1 : 0);
    kx::Input input = kx::Input::DragTop(picked, position);
    input.target = selection.row;  // where the drop was made, as a drop onto a row has it
    return input;
}

// `*` opens the row and every row below it, `-` closes them all.
std::optional<kx::Input> Branch(const TreeSelection& selection, const TreeScreen& screen, bool open) {
    if (screen.Row(selection.row).childCount <= 0) return std::nullopt;
    return open ? kx::Input::ExpandBranch(selection.row) : kx::Input::CollapseBranch(selection.row);
}

std::optional<kx::Input> CharKey(TreeSelection& selection, const TreeScreen& screen, char32_t c) {
    switch (c) {
        case 'm':
            if (selection.picked == selection.row) selection.picked.reset();
            else selection.picked = selection.row;
            return std::nullopt;
        case 'p': return Drop(selection, screen, false);
        case 't': return Drop(selection, screen, true);
        case '*': return Branch(selection, screen, true);
        case '-': return Branch(selection, screen, false);
        default: return std::nullopt;
    }
}

// The view moves a page and the selection with it; at the end of the rows the selection goes on
// to the first or the last row.
kx::Input Page(TreeSelection& selection, const TreeScreen& screen, int rows) {
    const int top = std::clamp(screen.topRow + rows, 0, LastTopRow(screen));
    selection.row = std::clamp(selection.row + rows, 0, std::max(0, screen.RowCount() - 1));
    return ScrollTo(screen, TopShowing(selection, screen, top));
}

// The host's undo and redo, whatever rows the window shows; they build the tree again, so a picked
// row is let go, as its place may then be another Ostrod's.
kx::Input Turn(TreeSelection& selection, kx::Input turn) {
    selection.picked.reset();
    return turn;
}

// Keys that mean something with no rows at all.
std::optional<kx::Input> WindowKey(TreeSelection& selection, const TreeScreen& screen, KeyPress key, bool& used) {
    used = true;
    const int page = std::max(1, screen.pageRows);
    switch (key.key) {
        // Escape first lets go of a picked row; with none it closes the window, as q does.
        case Key::Escape:
            if (!selection.picked) return kx::Input::Close();
            selection.picked.reset();
            return std::nullopt;
        case Key::PageUp: return Page(selection, screen, -page);
        case Key::PageDown: return Page(selection, screen, page);
        case Key::Tab: selection.column = (selection.column + 1) % std::max(1, screen.columns); return std::nullopt;
        case Key::BackTab:
            selection.column = (selection.column + screen.columns - 1) % std::max(1, screen.columns);
            return std::nullopt;
        case Key::Char:
            if (key.ch == 'q') return kx::Input::Close();
            if (key.ch == 'u') return Turn(selection, kx::Input::Undo());
            break;
        case Key::Undo: return Turn(selection, kx::Input::Undo());
        case Key::Redo: return Turn(selection, kx::Input::Redo());
        default: break;
    }
    used = false;
    return std::nullopt;
}

}  // namespace

void KeepInside(TreeSelection& selection, const TreeScreen& screen) {
    selection.row = std::clamp(selection.row, 0, std::max(0, screen.RowCount() - 1));
    selection.column = std::clamp(selection.column, 0, std::max(0, screen.columns - 1));
    if (selection.picked && *selection.picked >= screen.RowCount()) selection.picked.reset();
}

std::optional<kx::Input> TreeKey(TreeSelection& selection, const TreeScreen& screen, KeyPress key) {
    KeepInside(selection, screen);
    bool used = false;
    std::optional<kx::Input> input = WindowKey(selection, screen, key, used);
    if (used || screen.RowCount() == 0) return input;
    switch (key.key) {
        case Key::Up: return MoveTo(selection, screen, selection.row - 1);
        case Key::Down: return MoveTo(selection, screen, selection.row + 1);
        case Key::Home: return MoveTo(selection, screen, 0);
        case Key::End: return MoveTo(selection, screen, screen.RowCount() - 1);
        case Key::Left: return Fold(selection, screen, false);
        case Key::Right: return Fold(selection, screen, true);
        case Key::Space: return kx::Input::Click(selection.row, selection.column);
        case Key::Enter:
            if (selection.picked) return Drop(selection, screen, false);
            return kx::Input::DoubleClick(selection.row, selection.column);
        case Key::Char: return CharKey(selection, screen, key.ch);
        default: return std::nullopt;
    }
}

namespace {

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

int ColumnAt(const kx::DrawnLayout& layout, int column) {
    int found = 0;
    for (std::size_t index = 0; index < layout.cellStarts.size(); ++index)
        if (layout.cellStarts[index] <= column) found = static_cast<int>(index);
    return found;
}

// A click on the scroller's column puts the top row in proportion to the line clicked, the
// first line at the first row, the last line where the last row shows on the last line: where
// the thumb is drawn for that top row.
std::optional<kx::Input> ScrollerClick(const TreeScreen& screen, const kx::DrawnLayout& layout, int line) {
    const int lines = static_cast<int>(layout.rowOfLine.size()) - 2;  // inside the borders
    const int last = LastTopRow(screen);
    if (lines <= 1 || last == 0) return ScrollTo(screen, 0);
    const int at = std::clamp(line - 1, 0, lines - 1);
    return ScrollTo(screen, (at * last + lines - 2) / (lines - 1));
}

}  // namespace

std::optional<kx::Input> TreeMouse::Event(TreeSelection& selection, const TreeScreen& screen,
                                          const kx::DrawnLayout& layout, const MouseEvent& event) {
    switch (event.kind) {
        case MouseEvent::Kind::WheelUp: return ScrollTo(screen, screen.topRow - kWheelRows);
        case MouseEvent::Kind::WheelDown: return ScrollTo(screen, screen.topRow + kWheelRows);
        case MouseEvent::Kind::Press: {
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
    pressed_.reset();
    if (!InTreeArea(layout, event.line, event.column)) return std::nullopt;
    const int row = RowAtLine(layout, event.line);
    if (row < 0) {
        if (event.line <= LastRowLine(layout)) return std::nullopt;
        // Below the last row is after every top-level row.
        selection.picked.reset();
        return kx::Input::DragTop(from.row, TopLevelCount(screen));
    }
    if (row != from.row) {
        selection.row = row;
        return kx::Input::DragOnto(from.row, row);
    }
    const Cell cell{row, ColumnAt(layout, event.column)};
    const bool twice = lastClick_ && lastClick_->cell.row == cell.row && lastClick_->cell.column == cell.column &&
                       event.millis - lastClick_->millis <= kDoubleClickMillis;
    if (twice) {
        lastClick_.reset();
        return kx::Input::DoubleClick(cell.row, cell.column);
    }
    lastClick_ = Click{cell, event.millis};
    return kx::Input::Click(cell.row, cell.column);
}

}  // namespace term
