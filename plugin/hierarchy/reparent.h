// Re-parenting: a row dropped onto another Ostrod (attach) or at the top level (detach).
#pragma once

#include <cstdint>

#include "plugin/abi/kxtools3.h"
#include "plugin/abi/mesh_edit.h"
#include "plugin/hierarchy/ostrod_node.h"

// What a drop did, and so what its caller (the tree window) does next.
enum NodeMoveResult : std::int32_t {
    kMoveRefused,         // nothing changed; the rows stay as they are
    kMoveReordered,       // only the top-level order changed: mesh and edit untouched
    kMoveMeshChanged,     // the move is written through the edit: end it, begin the next, build
                          // the hierarchy from it
    kMoveMeshFreedPoint,  // the same, and the moved Ostrod had no parent, so its old first point
                          // may be left unused: the free-point pass runs on the next edit first
};

// Refuses a drop into moved's own subtree, and any drop the mesh cannot take whole (a record that
// does not come back, an attach that would move its new parent, a start point the host cannot
// make), moves the node between lists and, when the drop reaches the mesh, writes the move through
// the tree's edit. newParent null: the top level; listPosition chooses the place in the target list.
NodeMoveResult NodeMove(OstrodHierarchy* tree, OstrodNode* moved, OstrodNode* newParent, std::int32_t listPosition);

// Moves every point of every Ostrod below node (the whole top level when null) by offset, through
// the tree's edit. Answers the point count of the last member of node's children whose polygon
// record came back; 0 when none did or the list is empty.
std::int32_t TranslateSubtree(OstrodHierarchy* tree, OstrodNode* node, const Vec3* offset);
