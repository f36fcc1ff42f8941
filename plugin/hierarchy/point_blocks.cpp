// A list of point ids in blocks that never move.
#include "plugin/hierarchy/point_blocks.h"

#include "plugin/abi/kxtools3.h"

namespace {

// Ids fill the last block, and a block of twice the size is taken when its room runs out. Sealing
// then copies ids across the block borders, and freeing gives back each block with the size it was
// allocated with. Sealing must follow the last add, because it copies only what is held by then.
std::int32_t BlockBytes(std::int32_t block) {
    return (PointBlockSize(block) + kPointsAfterBlock) * static_cast<std::int32_t>(sizeof(PointId));
}

static_assert(static_cast<long long>(kFirstBlockPoints << (kMostBlocks - 1)) + kPointsAfterBlock <
                  INT32_MAX / static_cast<long long>(sizeof(PointId)),
              "the largest block's size fits int32");

}  // namespace

void PointBlocksInit(PointBlocks* list) { *list = PointBlocks{{}, 0, 0, nullptr, 0, 0}; }

int PointBlocksAdd(PointBlocks* list, const PointId* points, std::int32_t count) {
    if (list->lost != 0) return 0;
    while (count > 0) {
        if (list->roomLeft == 0) {
            if (list->blockCount == kMostBlocks) {
                ScratchLose(list, PointBlocksFree);
                return 0;
            }
            auto* block = static_cast<PointId*>(ScratchAlloc(BlockBytes(list->blockCount)));
            if (block == nullptr) {
                ScratchLose(list, PointBlocksFree);
                return 0;
            }
            // Leaves out the spare places, so that adding never writes where sealing will copy.
            list->roomLeft = PointBlockSize(list->blockCount);
            list->blocks[list->blockCount++] = block;
            list->room = block;
        }
        // With 2 places left, 5 ids go in as 2 here and 3 in the next block.
        const std::int32_t part = count < list->roomLeft ? count : list->roomLeft;
        for (std::int32_t i = 0; i < part; ++i) list->room[i] = points[i];
        list->room += part;
        list->roomLeft -= part;
        list->count += part;
        points += part;
        count -= part;
    }
    return 1;
}

void PointBlocksSeal(PointBlocks* list) {
    for (std::int32_t block = 1; block < list->blockCount; ++block) {
        // With 1027 ids, block 1 holds 3, so only places 1024 to 1026 of block 0 are filled.
        const std::int32_t copied =
            PointBlockCount(list, block) < kPointsAfterBlock ? PointBlockCount(list, block) : kPointsAfterBlock;
        PointId* after = list->blocks[block - 1] + PointBlockSize(block - 1);
        for (std::int32_t i = 0; i < copied; ++i) after[i] = list->blocks[block][i];
    }
}

std::int32_t PointBlockCount(const PointBlocks* list, std::int32_t block) {
    // With 3000 ids, block 1 starts at 1024 and holds the remaining 1976 of its 2048.
    const std::int32_t held = list->count - PointBlockStart(block);
    return held < PointBlockSize(block) ? held : PointBlockSize(block);
}

void PointBlocksFree(PointBlocks* list) {
    for (std::int32_t block = 0; block < list->blockCount; ++block) FreeHeap(list->blocks[block], BlockBytes(block));
    *list = PointBlocks{{}, 0, 0, nullptr, 0, list->lost};
}
