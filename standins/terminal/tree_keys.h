// What the keys and the mouse do in the tree window: move the selection, or make one toolkit
// input. Plain functions on what the screen shows, so they run without a terminal.
#pragma once

#include <optional>
#include <vector>

#include "standins/kxtools3/driver.h"
#include "standins/terminal/keys.h"

namespace term {

// What the tree window shows at this moment: the rows as the pane last read them.
struct TreeScreen {
    std::vector<kx::TreeRow> rows;
    int columns = 2;
    int topRow = 0;
    int pageRows = 1;  // rows the window shows at once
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
