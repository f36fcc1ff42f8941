// The build's second pass without nested scans. Pass 1 records every "BONE" polygon in scan order:
// its start point, its tip and its node (null when the node could not be made: the nested parent
// search still finds such a polygon, and then finds no node). Pass 2 then looks each Ostrod's start
// point up in a table of the tips that keeps, for each point, the first polygon in scan order whose
// tip it is: the polygon the nested scan would have stopped at.
//
// Which parents the nested scans can still find is kept in a union-find over "which top-level node
// does this node hang from now": a parent is found while its tree still hangs from the top level,
// and a link whose parent lies below the linked node closes a ring, which marks that tree as cut
// off for good. Each link costs near-constant time, whatever the depth of the chains.
#pragma once

#include <cstdint>

#include "plugin/abi/mesh_edit.h"
#include "plugin/hierarchy/ostrod_node.h"
#include "plugin/hierarchy/point_table.h"
#include "plugin/hierarchy/scratch_memory.h"

struct ParentIndex {
    ScratchArray records;  // OstrodRecord, one per "BONE" polygon, in scan order
    PointTable tips;       // each tip point to its first record; made by ParentIndexLink
};

void ParentIndexInit(ParentIndex* index);
// Pass 1: records the polygon, of type "BONE", and the node made for it (null if none was).
void ParentIndexRecord(ParentIndex* index, const PolygonInfo* polygon, OstrodNode* node);
// Pass 2 from the records: links every node as the nested parent searches would, in scan order.
// Answers 0, having changed nothing, when the index's memory could not be had: the caller takes
// the nested scans then.
int ParentIndexLink(ParentIndex* index);
void ParentIndexFree(ParentIndex* index);
