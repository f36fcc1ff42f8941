// Building the hierarchy from a mesh edit: pass 1 makes a node for every Ostrod, pass 2 links each
// to the first Ostrod in scan order whose tip is its start point.
#pragma once

#include <cstdint>

#include "plugin/abi/mesh_edit.h"
#include "plugin/hierarchy/ostrod_node.h"
#include "plugin/hierarchy/parent_index.h"

// The data word of both build scans, kept in the caller's frame for both of them.
struct ScanContext {
    MeshEdit* edit;
    OstrodHierarchy* tree;
    std::int32_t ostrodsSeen;  // "BONE" polygons visited so far by pass 1
    ParentIndex* index;        // what pass 1 records for pass 2; null: pass 2 scans
};

// Replaces the hierarchy with one built from edit, which becomes the tree's edit (the old edit is
// not ended). 0 with nothing changed when either is null, else 1. One polygon scan: pass 2 finds
// the parents in what pass 1 recorded, or, when that memory cannot be had, by the nested scans.
int TreeRebuild(OstrodHierarchy* tree, MeshEdit* edit);
// The same hierarchy by the nested scans alone: for every Ostrod a polygon scan for its parent, and
// for every polygon a search of the hierarchy. The measure the one-scan build is held to.
int TreeRebuildByScans(OstrodHierarchy* tree, MeshEdit* edit);

// Polygon-scan callbacks of the build. data is a ScanContext for the first two; for
// MatchParentTip it is the start PointId itself, passed by value in the data word.
std::int32_t HOST_CALL CollectOstrods(void* data, const PolygonInfo* polygon);
std::int32_t HOST_CALL LinkToParent(void* data, const PolygonInfo* polygon);
std::int32_t HOST_CALL MatchParentTip(void* data, const PolygonInfo* polygon);
