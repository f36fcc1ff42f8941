// Building the hierarchy from a mesh edit: pass 1 makes a node for every Ostrod, pass 2 links each
// to the first Ostrod in scan order whose tip is its start point.
#include "plugin/hierarchy/tree_build.h"

#include <cstdint>

#include "plugin/hierarchy/parent_index.h"

namespace {

// The data word of both build scans, kept in the caller's frame for both of them.
struct ScanContext {
    MeshEdit* edit;
    OstrodHierarchy* tree;
    std::int32_t ostrodsSeen;  // "BONE" polygons visited so far by pass 1
    ParentIndex* index;        // what pass 1 records for pass 2; null: pass 2 scans
};

// Pass 1's polygon-scan callback: data is the ScanContext. Always 0.
std::int32_t HOST_CALL CollectOstrods(void* data, const PolygonInfo* polygon) {
    auto* context = static_cast<ScanContext*>(data);
    if (polygon->type != kOstrodType) return 0;
    ++context->ostrodsSeen;
    // A node that could not be made is missing from the tree; the scan goes on.
    OstrodNode* node = NodeCreate(context->tree, polygon->id, nullptr);
    if (node != nullptr) node->ordinal = context->ostrodsSeen;
    // Recorded all the same: the nested search would find its polygon as a parent, and no node.
    if (context->index != nullptr) ParentIndexRecord(context->index, polygon, node);
    return 0;
}

// The nested parent search's polygon-scan callback: data is the start PointId itself, passed by
// value in the data word. The polygon's id when it is an Ostrod whose tip is that point, else 0.
std::int32_t HOST_CALL MatchParentTip(void* data, const PolygonInfo* polygon) {
    PointId start = PointOfWord(data);
    // An Ostrod whose tip is its own start point matches itself: it is not excluded.
    if (polygon->type != kOstrodType || polygon->pointCount < kPointsWithTip || polygon->points[1] != start) return 0;
    return static_cast<std::int32_t>(polygon->id);
}

// Pass 2's polygon-scan callback by the nested scans: data is the ScanContext. Always 0.
std::int32_t HOST_CALL LinkToParent(void* data, const PolygonInfo* polygon) {
    auto* context = static_cast<ScanContext*>(data);
    // Only an Ostrod has a node, so the type is asked first: a polygon of another type would cost
    // a search of the whole hierarchy to learn the same.
    if (polygon->type != kOstrodType) return 0;
    OstrodNode* node = NodeFind(context->tree, polygon->id, nullptr);
    if (node == nullptr) return 0;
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
    HierarchyListsChanged(context->tree);
    return 0;
}

int Build(OstrodHierarchy* tree, MeshEdit* edit, ParentIndex* index) {
    if (tree == nullptr || edit == nullptr) return 0;
    TreeClear(tree);
    // The edit held until now is not ended here: ending edits is the caller's business.
    tree->edit = edit;
    ScanContext context{edit, tree, 0, index};
    edit->scanPolygons(edit->state, CollectOstrods, &context, kScanSelector);
    if (index == nullptr || ParentIndexLink(index) == 0) {
        edit->scanPolygons(edit->state, LinkToParent, &context, kScanSelector);
    }
    return 1;
}

}  // namespace

int TreeRebuild(OstrodHierarchy* tree, MeshEdit* edit) {
    ParentIndex index;
    ParentIndexInit(&index);
    int built = Build(tree, edit, &index);
    ParentIndexFree(&index);
    return built;
}

int TreeRebuildByScans(OstrodHierarchy* tree, MeshEdit* edit) { return Build(tree, edit, nullptr); }
