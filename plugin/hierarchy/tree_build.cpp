// Building the hierarchy from a mesh edit: pass 1 makes a node for every Ostrod, pass 2 links each
// to the first Ostrod in scan order whose tip is its start point.
#include "plugin/hierarchy/tree_build.h"

#include <cstdint>

std::int32_t HOST_CALL CollectOstrods(void* data, const PolygonInfo* polygon) {
    auto* context = static_cast<ScanContext*>(data);
    if (polygon->type != kTypeBone) return 0;
    ++context->ostrodsSeen;
    // A node that could not be made is missing from the tree; the scan goes on.
    if (OstrodNode* node = NodeCreate(context->tree, polygon->id, nullptr)) node->ordinal = context->ostrodsSeen;
    return 0;
}

std::int32_t HOST_CALL MatchParentTip(void* data, const PolygonInfo* polygon) {
    PointId start = PointOfWord(data);
    // An Ostrod whose tip is its own start point matches itself: it is not excluded.
    if (polygon->type != kTypeBone || polygon->pointCount < kPointsWithTip || polygon->points[1] != start) return 0;
    return static_cast<std::int32_t>(polygon->id);
}

std::int32_t HOST_CALL LinkToParent(void* data, const PolygonInfo* polygon) {
    auto* context = static_cast<ScanContext*>(data);
    OstrodNode* node = NodeFind(context->tree, polygon->id, nullptr);
    if (node == nullptr || polygon->type != kTypeBone) return 0;
    // An Ostrod without points has no start point: it stays at the top level.
    if (polygon->pointCount < 1) return 0;
    MeshEdit* edit = context->edit;
    auto parentPolygon = static_cast<PolygonId>(
        edit->scanPolygons(edit->state, MatchParentTip, WordOfPoint(polygon->points[0]), kScanSelector));
    if (parentPolygon == 0 || node->parent != nullptr) return 0;
    OstrodNode* parent = NodeFind(context->tree, parentPolygon, nullptr);
    if (parent == nullptr) return 0;
    // When parent lies in node's own subtree the link closes a ring that roots no longer reaches;
    // it is made all the same, and those nodes are released through the tree's everyNode list.
    Remove(&node->link);
    AddTail(&parent->children, &node->link);
    node->parent = parent;
    return 0;
}

int TreeRebuild(OstrodHierarchy* tree, MeshEdit* edit) {
    if (tree == nullptr || edit == nullptr) return 0;
    TreeClear(tree);
    // The edit held until now is not ended here: ending edits is the caller's business.
    tree->edit = edit;
    ScanContext context{edit, tree, 0};
    edit->scanPolygons(edit->state, CollectOstrods, &context, kScanSelector);
    edit->scanPolygons(edit->state, LinkToParent, &context, kScanSelector);
    return 1;
}
