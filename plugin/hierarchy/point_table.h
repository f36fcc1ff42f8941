// A table of point ids, each with a small number when asked for, in toolkit memory: an
// open-addressing hash table, so that adding or finding a point costs about one step whatever the
// mesh. It is what lets the build find a start point among the tips, and the free-point pass ask
// whether a polygon uses a point, without a scan per question. Point ids are opaque, so they are
// mixed before they pick a slot.
#pragma once

#include <cstdint>

#include "plugin/abi/mesh_edit.h"

struct PointTable {
    PointId* points;        // the slots, 0 marking a free one; null before the first point
    std::int32_t* values;   // beside the slots in the same block; null in a table without values
    std::int32_t capacity;  // slots, a power of two, kept at least twice count
    std::int32_t count;     // points held in slots
    std::int32_t withValues;
    std::int32_t holdsZero;  // id 0 is the free mark, so its entry is kept apart
    std::int32_t zeroValue;
    std::int32_t lost;  // 1 once memory could not be had: the table is empty and stays so
};

// withValues 0: the table only says whether it holds a point, and takes half the memory.
void PointTableInit(PointTable* table, std::int32_t withValues);
// Room for more points besides those held, taken at once. 0, with the table lost, when the memory
// could not be had.
int PointTableReserve(PointTable* table, std::int32_t more);
// Holds point with value (0 or more) unless it is held already: the first value stays. 0, with the
// table lost, when the memory could not be had.
int PointTableAdd(PointTable* table, PointId point, std::int32_t value);
// The value held for point (0 in a table without values); -1 when it is not held.
std::int32_t PointTableFind(const PointTable* table, PointId point);
void PointTableFree(PointTable* table);
