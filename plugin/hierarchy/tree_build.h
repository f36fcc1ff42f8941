// Building the hierarchy from a mesh edit: pass 1 makes a node for every Ostrod, pass 2 links each
// to the first Ostrod in scan order whose tip is its start point.
#pragma once

#include "plugin/abi/mesh_edit.h"
#include "plugin/hierarchy/ostrod_node.h"

// Replaces the hierarchy with one built from edit, which becomes the tree's edit (the old edit is
// not ended). 0 with nothing changed when either is null, else 1. One polygon scan: pass 2 finds
// the parents in what pass 1 recorded, or, when that memory cannot be had, by the nested scans.
int TreeRebuild(OstrodHierarchy* tree, MeshEdit* edit);
// The same hierarchy by the nested scans alone: for every Ostrod a polygon scan for its parent, and
// for every polygon a search of the hierarchy. The measure the one-scan build is held to.
int TreeRebuildByScans(OstrodHierarchy* tree, MeshEdit* edit);
