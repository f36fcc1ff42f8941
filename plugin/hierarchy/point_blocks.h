// A long list of point ids in toolkit memory, kept in blocks that never move: the list grows
// without copying what it holds, and a small list takes a small block. Block b holds
// kFirstBlockPoints << b ids, so the list needs about twice the memory of what it holds at most.
// Each block has room for kPointsAfterBlock more ids, where PointBlocksSeal copies the first ids of
// the block after it: a reader of a few ids at a time finds them side by side wherever it starts.
#pragma once

#include <cstdint>

#include "plugin/abi/mesh_edit.h"
#include "plugin/hierarchy/scratch_memory.h"

constexpr std::int32_t kFirstBlockShift = 10;
constexpr std::int32_t kFirstBlockPoints = 1 << kFirstBlockShift;
constexpr std::int32_t kPointsAfterBlock = 8;
constexpr std::int32_t kMostBlocks = 14;  // 16 million ids, less one block of the first size

struct PointBlocks {
    PointId* blocks[kMostBlocks];
    std::int32_t blockCount;
    std::int32_t count;     // ids held, in every block
    PointId* room;          // the next free place of the last block; null before the first block
    std::int32_t roomLeft;  // free places there
    std::int32_t lost;      // 1 once memory could not be had: empty from then on, and it stays so
};

constexpr std::int32_t PointBlockSize(std::int32_t block) { return kFirstBlockPoints << block; }
// The index of the first id of that block.
constexpr std::int32_t PointBlockStart(std::int32_t block) { return kFirstBlockPoints * ((1 << block) - 1); }

void PointBlocksInit(PointBlocks* list);
// Adds count ids at the end, taking new blocks as needed. 0, with the list lost, when the memory
// could not be had or the list would hold more than its most.
int PointBlocksAdd(PointBlocks* list, const PointId* points, std::int32_t count);
// Copies the first ids of every block after the first to the room after the block before, once the
// list is complete.
void PointBlocksSeal(PointBlocks* list);
// The number of ids held in that block.
std::int32_t PointBlockCount(const PointBlocks* list, std::int32_t block);
void PointBlocksFree(PointBlocks* list);

// Adds count ids where the last block has room for them, which is nearly always; otherwise as
// PointBlocksAdd.
inline int PointBlocksAppend(PointBlocks* list, const PointId* points, std::int32_t count) {
    if (count > list->roomLeft) return PointBlocksAdd(list, points, count);
    PointId* room = list->room;  // not read back through list at every id: the ids might alias it
    for (std::int32_t i = 0; i < count; ++i) room[i] = points[i];
    list->room = room + count;
    list->roomLeft -= count;
    list->count += count;
    return 1;
}
