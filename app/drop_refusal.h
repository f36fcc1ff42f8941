// Whether a drop did anything, told from what the tree pane shows and the host's count of ended
// edits: a drop the window refused leaves both as they were. Why it was refused is said where the
// rows show it (the drop target is the dragged row or lies below it) or the host does (the window
// has no edit to work through); for any other refusal, only that it was refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standins/kxtools3/driver.h"

namespace app {

struct DropBefore {
    kx::Input drop;                 // DragOnto or DragTop, rows as in `rows`
    std::vector<kx::TreeRow> rows;  // as the pane showed them when the drop was made
    int editsEnded = 0;
};

// The message for a drop that was refused, nullopt for one that moved, reordered or changed
// something. A top-level row dropped at the top level only reorders, and is never refused.
std::optional<std::string> RefusedDrop(const DropBefore& before, const std::vector<kx::TreeRow>& rows, int editsEnded,
                                       bool editOpen);

// What a drop that was not refused did, in words: where the dragged Ostrod went. A detached Ostrod
// is placed among the top level by the mesh's order, as every rebuild places it.
std::string DropDone(const DropBefore& before);

}  // namespace app
