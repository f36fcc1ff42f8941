// A table of point ids, each with a small number, in toolkit memory: an open-addressing hash
// table, so that adding or finding a point costs about one step whatever the mesh. It is what lets
// the build find a start point among the tips, and the free-point pass find the points it has not
// matched among the points the polygons use, without a scan per question. Point ids are opaque, so
// they are mixed before they pick a slot; a slot holds its point and its number side by side, so
// that a look-up in a table larger than the cache costs one miss, not two.
#pragma once

#include <cstdint>

#include "plugin/abi/mesh_edit.h"

struct PointSlot {
    PointId point;  // 0 marks a free slot
    std::int32_t value;
};

struct PointTable {
    PointSlot* slots;        // null before the first point
    std::int32_t capacity;   // slots, a power of two, kept at least twice count
    std::int32_t count;      // points held in slots
    std::int32_t holdsZero;  // id 0 is the free mark, so its entry is kept apart
    std::int32_t zeroValue;
    std::int32_t lost;  // 1 once memory could not be had: the table is empty and stays so
};

void PointTableInit(PointTable* table);
// Room for more points besides those held, taken at once. 0, with the table lost, when the memory
// could not be had.
int PointTableReserve(PointTable* table, std::int32_t more);
// Holds point with value (0 or more) unless it is held already: the first value stays. 0, with the
// table lost, when the memory could not be had.
int PointTableAdd(PointTable* table, PointId point, std::int32_t value);
// The value held for point; -1 when it is not held.
std::int32_t PointTableFind(const PointTable* table, PointId point);
// The value held for point the first time it is asked for; -1 when it is not held or was taken
// before. A point taken is still held, but PointTableFind answers -1 - value for it.
std::int32_t PointTableTake(PointTable* table, PointId point);
// Starts bringing into the cache the slot where point is or would go, and changes nothing: a
// caller that knows its next points asks for theirs this far ahead, so that a table larger than
// the cache is read at the pace of memory rather than of one miss after another.
void PointTablePrefetch(const PointTable* table, PointId point);
constexpr std::int32_t kPrefetchAhead = 16;
void PointTableFree(PointTable* table);
