// Whether a drop did anything, told from what the tree pane shows and the host's count of ended
// edits: a drop the window refused leaves both as they were. Why it was refused is said where the
// rows show it (the drop target is the dragged row or lies below it) or the host does: the window
// has no edit to work through, or the host's answers to the drop's polygon queries show an Ostrod
// without a tip, a record the host did not give, or an attach that would move the new parent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"

namespace app {

struct DropBefore {
    kx::Input drop;                 // DragOnto or DragTop, rows as in `rows`
    std::vector<kx::TreeRow> rows;  // as the pane showed them when the drop was made
    int editsEnded = 0;
    int polygonQueries = 0;  // the host's count of queryPolygon calls when the drop was made
};

// What the host answered the polygon queries of the drop, in order, from the first: the plug-in
// asks for the dragged Ostrod's polygon, then for a drop onto another the new parent's, then those
// of the Ostrods below the dragged one. Empty when the first is no longer kept.
using DropAnswers = std::vector<modeler::PolygonAnswer>;

// The message for a drop that was refused, nullopt for one that moved, reordered or changed
// something. A top-level row dropped at the top level only reorders, and is never refused.
std::optional<std::string> RefusedDrop(const DropBefore& before, const std::vector<kx::TreeRow>& rows, int editsEnded,
                                       bool editOpen, const DropAnswers& answers = {});

// What a drop that was not refused did, in words: where the dragged Ostrod went. A detached Ostrod
// is placed among the top level by the mesh's order, as every rebuild places it.
std::string DropDone(const DropBefore& before);

}  // namespace app
