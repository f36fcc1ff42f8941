// Re-parenting: a row dropped onto another Ostrod (attach) or at the top level (detach).
#pragma once

#include <cstdint>

#include "kxtools3.h"
#include "mesh_edit.h"

struct TreeWindow;
struct OstrodNode;

// Scratch shared by all moves: the moved polygon's new point list. Entry 0 is its new first point
// (the new parent's tip, or a point made for a detach), entry 1 its own tip.
extern PointId ReparentPointIds[2];

// The tree pane's drop callback: data is the TreeWindow, moved and newParent are OstrodNodes
// (newParent null: the top level); listPosition chooses the place in the target list.
void HOST_CALL MoveNode(void* data, void* moved, void* newParent, std::int32_t listPosition);

// Moves every point of every Ostrod below node (the whole top level when null) by offset, through
// the tree's edit. Answers the point count of the last member of node's children whose polygon
// record came back; 0 when none did or the list is empty.
std::int32_t TranslateSubtree(TreeWindow* tree, OstrodNode* node, const Vec3* offset);

// Point-scan callback of the free-point pass: data is the MeshEdit scanned; removes the point when
// no polygon uses it. Always 0, so the scan visits every point.
std::int32_t HOST_CALL PruneFreePoints(void* data, const PointInfo* point);
// Polygon-scan callback: data is the PointId sought, by value. The polygon's id when its point list
// holds that point, else 0.
std::int32_t HOST_CALL PolygonUsesPoint(void* data, const PolygonInfo* polygon);
