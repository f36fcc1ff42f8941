// What the keys and the mouse do in the tree window: move the selection, or make one toolkit
// input. Plain functions on what the screen shows, so they run without a terminal.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/kxtools3/driver.h"
#include "standins/terminal/keys.h"

namespace term {

// The names on the way down to a row, its own last.
using RowPath = std::vector<std::string>;

// The rows the tree window shows, read as they are needed: a key reads the rows it concerns and
// those on the screen, never every row of a large tree.
class ShownRows {
public:
    virtual ~ShownRows() = default;
    virtual int Count() const = 0;
    // At most `count` rows from `first` on.
    virtual std::vector<kx::TreeRow> Rows(int first, int count) const = 0;
    // The row the row hangs from; -1 at the top level.
    virtual int Parent(int row) const = 0;
    // How many top-level rows come before the top-level row that the row is or lies under.
    virtual int TopLevelPlace(int row) const = 0;
    // The row of the item; -1 when no row shows it.
    virtual int RowOfItem(const void* item) const = 0;
    // A row's place among every row of the tree, those under closed rows too, and back; -1 for none.
    virtual int EveryPlace(int row) const = 0;
    virtual int RowOfEveryPlace(int every) const = 0;
    // The names on the way down to the row, its own last; empty past the last row.
    virtual RowPath PathTo(int row) const = 0;

    // One row; an empty one past the last.
    kx::TreeRow Row(int row) const;
};

// Rows held whole, every one of them shown: rows read in one go.
class RowList : public ShownRows {
public:
    explicit RowList(std::vector<kx::TreeRow> rows) : rows_(std::move(rows)) {}
    int Count() const override { return static_cast<int>(rows_.size()); }
    std::vector<kx::TreeRow> Rows(int first, int count) const override;
    int Parent(int row) const override;
    int TopLevelPlace(int row) const override;
    int RowOfItem(const void* item) const override;
    int EveryPlace(int row) const override { return row >= 0 && row < Count() ? row : -1; }
    int RowOfEveryPlace(int every) const override { return EveryPlace(every); }
    RowPath PathTo(int row) const override;

private:
    std::vector<kx::TreeRow> rows_;
};

// What the tree window shows at this moment: its rows as the pane keeps them.
struct TreeScreen {
    const ShownRows* rows = nullptr;  // not owned; none is no rows
    int columns = 2;
    int topRow = 0;
    int pageRows = 1;  // rows the window shows at once

    int RowCount() const { return rows != nullptr ? rows->Count() : 0; }
    kx::TreeRow Row(int row) const { return rows != nullptr ? rows->Row(row) : kx::TreeRow{}; }
};

// The front end's own state over the tree: the selected cell and the row picked up with `m`.
struct TreeSelection {
    int row = 0;
    int column = 0;
    std::optional<int> picked;
};

// Keeps the selection on a row and column that exist (rows change after every input); a picked
// row that went is dropped.
void KeepInside(TreeSelection& selection, const TreeScreen& screen);

// A scroll that brings the selected row into view, when it is out of it.
std::optional<kx::Input> Follow(const TreeSelection& selection, const TreeScreen& screen);

// The input a key makes, if any; keys that only move the selection answer nullopt. Scrolling
// stops where the last row shows on the last line.
std::optional<kx::Input> TreeKey(TreeSelection& selection, const TreeScreen& screen, KeyPress key);

// The mouse: a press and a release on the same cell is a click, two such clicks on it within
// kDoubleClickMillis a double click; a release on another row drops the pressed row onto it, a
// release below the rows drops it at the top level. The wheel and a click on the scroller
// move the scroller.
inline constexpr long kDoubleClickMillis = 400;

class TreeMouse {
public:
    std::optional<kx::Input> Event(TreeSelection& selection, const TreeScreen& screen, const kx::DrawnLayout& layout,
                                   const MouseEvent& event);

private:
    struct Cell {
        int row;
        int column;
    };
    struct Click {
        Cell cell;
        long millis;
    };
    std::optional<Cell> pressed_;
    std::optional<Click> lastClick_;
};

}  // namespace term
