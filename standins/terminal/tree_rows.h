// What the front end finds in the tree's rows: a row again after the rows were read anew (by its
// path of names from the top level), and the next row whose name holds a text. Node pointers do
// not survive a move or a refresh, names do.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standins/kxtools3/driver.h"
#include "standins/terminal/tree_keys.h"

namespace term {

// The names on the way down to a row, its own last.
using RowPath = std::vector<std::string>;
RowPath PathOf(const std::vector<kx::TreeRow>& rows, int row);

// Where the selection belongs once an input has been handled: on the Ostrod the user acted on.
struct SelectionAnchor {
    std::vector<RowPath> wanted;  // the first of these paths that a row has wins
    int row = 0;                  // the selected row before the input
    bool inPlace = false;         // the rows keep their places (a rename): the same row, renamed
};

// A drop wants the dragged Ostrod where it went, else where it was (a refused drop); any other
// input wants the selected Ostrod, which a dialog may have renamed.
SelectionAnchor AnchorFor(const kx::Input& input, const TreeScreen& screen, const TreeSelection& selection);

// Puts the selection on the anchor's row in the rows as they are now: the first wanted path
// found, else the same row renamed in place, else the nearest shown ancestor of the first wanted
// path, else where it was.
void Reselect(TreeSelection& selection, const TreeScreen& screen, const SelectionAnchor& anchor);

// The first row after `from`, going round, whose name holds `text` (letters in either case).
std::optional<int> NextRowNamed(const std::vector<kx::TreeRow>& rows, int from, const std::string& text);

}  // namespace term
