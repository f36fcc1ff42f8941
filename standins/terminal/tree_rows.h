// Where the selection goes once the rows were read anew: on the Ostrod the user acted on. Rows
// keep their items through an input that rebuilds nothing (a dialog, a row opened or closed, a drop
// the window refused or that only reordered the top level), so the selection follows the item; a
// refresh builds the tree again from the mesh, and the selection goes to the row in the same place
// of the whole tree, when it holds the same Ostrod, else to the row found by its path of names.
// After a drop that moved an Ostrod, an undo and a redo, the program that knows the mesh says
// which row the change concerned (TerminalInput::Select); without it the selection stays.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standins/kxtools3/driver.h"
#include "standins/terminal/tree_keys.h"

namespace term {

// The names on the way down to a row of these, its own last.
RowPath PathOf(const std::vector<kx::TreeRow>& rows, int row);

struct SelectionAnchor {
    enum class Way {
        Item,   // the row of the same item, with the same name unless a dialog renamed it
        Place,  // the row at the same place among every row, else the one on the same path
        Stay,   // the same row
    };
    Way way = Way::Stay;
    int row = 0;                 // the selected row before the input
    const void* item = nullptr;  // Item: the row's item
    std::string name;            // Item, Place: its name before the input
    bool renamed = false;        // Item: a dialog may have renamed it
    int every = -1;              // Place: its place among every row
    int depth = 0;               // Place: its depth
    RowPath path;                // Place: its path of names
};

SelectionAnchor AnchorFor(const kx::Input& input, const TreeScreen& screen, const TreeSelection& selection);

// Puts the selection on the anchor's row in the rows as they are now; where no row fits, on the
// nearest shown ancestor of the path (a refresh), else where it was.
void Reselect(TreeSelection& selection, const TreeScreen& screen, const SelectionAnchor& anchor);

}  // namespace term
