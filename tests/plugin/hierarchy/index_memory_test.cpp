// The indexes' memory: a growing array and a table of point ids, both in toolkit memory, kept
// whole as they grow (the table's last slot included) and given up, never passed on, when a
// failure is raised.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugin/hierarchy/point_blocks.h"
#include "plugin/hierarchy/point_table.h"
#include "plugin/hierarchy/scratch_memory.h"
#include "tests/plugin/plugin_fixture.h"

namespace plugin_test {
namespace {

using IndexMemory = PluginTest;

constexpr std::int32_t kMany = 1000;  // well past the first block of each

// Stops at the first refused append. Each value is written before the next append, as growth may
// move the elements.
void AppendNumbers(ScratchArray* array, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        auto* element = static_cast<std::int32_t*>(ScratchAppend(array));
        if (element == nullptr) return;
        *element = i * 7;
    }
}

// Each place holds its own value, so an element lost or moved during growth shows up. The array is
// filled to exactly the most elements it was set up for, which makes the very next append the one
// that loses it.
TEST_F(IndexMemory, ArrayKeepsEveryElementAsItGrows) {
    ScratchArray array;
    ScratchInit(&array, sizeof(std::int32_t), kMany);
    AppendNumbers(&array, kMany);
    ASSERT_EQ(array.lost, 0);
    ASSERT_EQ(array.count, kMany);
    for (std::int32_t i = 0; i < kMany; ++i) ASSERT_EQ(*static_cast<std::int32_t*>(ScratchAt(&array, i)), i * 7) << i;
    EXPECT_EQ(kx::LiveBlocks().size(), 1u) << "the blocks outgrown were not given back";
    EXPECT_EQ(ScratchAppend(&array), nullptr) << "grown past its most elements";
    EXPECT_EQ(array.lost, 1);
    EXPECT_TRUE(kx::LiveBlocks().empty()) << "a lost array keeps no memory";
    EXPECT_EQ(array.count, 0);
}

// The same failure is met in two ways: given up, the array drops everything and counts 0; retried,
// it goes on to all 1000 elements.
TEST_F(IndexMemory, ArrayIsLostAtAFailureGivenUpAndGrowsOnWhenRetried) {
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retried" : "given up");
        kx::Reset();
        kx::SetRetry(retry);
        kx::SetFailAt(3);  // the third block: the array holds two blocks' worth by then
        ScratchArray array;
        ScratchInit(&array, sizeof(std::int32_t), kMany);
        AppendNumbers(&array, kMany);
        EXPECT_TRUE(kx::FailureRaised());
        // Checked before the extra append below, because that one loses the full array in the
        // retried round as well.
        EXPECT_EQ(array.lost, retry ? 0 : 1);
        EXPECT_EQ(array.count, retry ? kMany : 0);
        EXPECT_EQ(ScratchAppend(&array), nullptr) << "full, or lost for good";
        EXPECT_EQ(kx::OpenCheckpoints(), 0);
        ScratchFree(&array);
        EXPECT_TRUE(kx::LiveBlocks().empty());
    }
}

// A second add of a point answers 1 like the first but leaves the value alone. The second round's
// 9999 is not among the first round's 0 to 999, so an overwritten value could not go unnoticed.
TEST_F(IndexMemory, TableKeepsTheFirstValueOfEveryPoint) {
    PointTable table;
    PointTableInit(&table);
    EXPECT_EQ(PointTableFind(&table, 5), -1) << "an empty table holds nothing";
    // Ids far apart and close together, 0 among them, each added twice with another value.
    std::vector<PointId> points{0};
    // Even ids stay small and close, odd ones are thrown far apart. An odd number times an odd
    // multiplier stays odd, so the two kinds never meet and every id is different.
    for (PointId i = 1; i < PointId(kMany); ++i) points.push_back(i % 2 == 0 ? i : i * 0x9E3779B1u);
    for (std::size_t i = 0; i < points.size(); ++i) ASSERT_EQ(PointTableAdd(&table, points[i], std::int32_t(i)), 1);
    for (std::size_t i = 0; i < points.size(); ++i) ASSERT_EQ(PointTableAdd(&table, points[i], 9999), 1);
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(PointTableFind(&table, points[i]), std::int32_t(i)) << i;
    // Three times the odd multiplier plus one is even and far above 999, so it was never added.
    EXPECT_EQ(PointTableFind(&table, 3 * 0x9E3779B1u + 1), -1);
    // Of the 1000 ids, the 999 other than 0 are counted.
    EXPECT_EQ(table.count, kMany - 1) << "0 is held apart";
    EXPECT_EQ(kx::LiveBlocks().size(), 1u);
    PointTableFree(&table);
    EXPECT_EQ(PointTableFind(&table, points[1]), -1);
    EXPECT_TRUE(kx::LiveBlocks().empty());
}

// Taking a value marks it and leaves the point in the table. Find then answers -1 minus the value:
// -4 for a taken 3. A taken 0 reads as -1, the same answer as for a point never held, so Find
// alone cannot tell those two apart.
TEST_F(IndexMemory, TableGivesEachValueOnceWhenTaken) {
    PointTable table;
    PointTableInit(&table);
    const std::vector<PointId> points{0, 7, 7 * 0x9E3779B1u, 1024};
    for (std::size_t i = 0; i < points.size(); ++i) ASSERT_EQ(PointTableAdd(&table, points[i], std::int32_t(i)), 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(PointTableTake(&table, points[i]), std::int32_t(i)) << points[i];
        EXPECT_EQ(PointTableTake(&table, points[i]), -1) << points[i] << " taken twice";
        EXPECT_EQ(PointTableFind(&table, points[i]), -1 - std::int32_t(i)) << points[i] << " is still held";
    }
    EXPECT_EQ(PointTableTake(&table, 8), -1) << "never held";
    PointTableFree(&table);
}

TEST_F(IndexMemory, TableIsLostAtAFailureGivenUpAndKeptWhenRetried) {
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retried" : "given up");
        kx::Reset();
        kx::SetRetry(retry);
        // The table's first memory is request 1, so the failure falls on the 513th point, the
        // first that does not fit.
        kx::SetFailAt(2);  // the first growth
        PointTable table;
        PointTableInit(&table);
        int added = 0;
        // Each add answers 1 or 0, so the sum is the number accepted. Once the table is lost,
        // every later add counts 0.
        for (PointId point = 1; point <= PointId(kMany); ++point) added += PointTableAdd(&table, point, 1);
        EXPECT_EQ(added, retry ? kMany : 512) << "the first table holds 512 points";
        EXPECT_EQ(table.lost, retry ? 0 : 1);
        EXPECT_EQ(PointTableFind(&table, 1), retry ? 1 : -1);
        // Point 7 is already held in the retried round, where adding it again still answers 1.
        EXPECT_EQ(PointTableAdd(&table, 7, 1), retry ? 1 : 0) << "a lost table stays lost";
        PointTableFree(&table);
        EXPECT_TRUE(kx::LiveBlocks().empty());
        EXPECT_EQ(kx::OpenCheckpoints(), 0);
    }
}

// Ids whose place in a table of the first size is its last slot, found by where each one lands
// in an empty table: the table's own choice, whatever it mixes ids with.
std::vector<PointId> IdsHomedAtTheLastSlot(std::size_t wanted) {
    std::vector<PointId> ids;
    // Every id is tried in a fresh table, where no other point can push it off its own place. The
    // search starts at 1 because 0 is held apart from the slots.
    for (PointId id = 1; ids.size() < wanted; ++id) {
        PointTable table;
        PointTableInit(&table);
        PointTableAdd(&table, id, 0);
        if (table.slots[table.capacity - 1].point == id) ids.push_back(id);
        PointTableFree(&table);
    }
    return ids;
}

// All three ids want the last slot, but only two are added. The second must wrap round to slot 0,
// and the look for the third passes the last slot and slot 0 before it ends at the free slot 1.
TEST_F(IndexMemory, TableLooksOnPastItsLastSlotAtItsFirst) {
    const std::vector<PointId> ids = IdsHomedAtTheLastSlot(3);
    PointTable table;
    PointTableInit(&table);
    ASSERT_EQ(PointTableAdd(&table, ids[0], 10), 1);
    ASSERT_EQ(PointTableAdd(&table, ids[1], 11), 1);
    const std::int32_t last = table.capacity - 1;
    EXPECT_EQ(table.slots[last].point, ids[0]);
    EXPECT_EQ(table.slots[0].point, ids[1]) << "the last slot taken, the next place is the first slot";
    EXPECT_EQ(PointTableFind(&table, ids[0]), 10);
    EXPECT_EQ(PointTableFind(&table, ids[1]), 11);
    EXPECT_EQ(PointTableFind(&table, ids[2]), -1) << "the look ends at the free slot after the first";
    // Taking has to follow the same wrapped path as adding and finding.
    EXPECT_EQ(PointTableTake(&table, ids[1]), 11);
    PointTableFree(&table);
}

// Growth must carry over every slot of the old table. A pass that stopped one short would lose
// just this point, which is why it is placed in the last slot on purpose.
TEST_F(IndexMemory, TableGrownKeepsThePointInItsLastSlot) {
    const PointId id = IdsHomedAtTheLastSlot(1)[0];
    PointTable table;
    PointTableInit(&table);
    ASSERT_EQ(PointTableAdd(&table, id, 7), 1);
    const std::int32_t first = table.capacity;
    // Asking for as many points as there are slots forces the growth without adding any, so the
    // count must still be 1 afterwards.
    ASSERT_EQ(PointTableReserve(&table, first), 1);
    ASSERT_GT(table.capacity, first) << "the table grew";
    EXPECT_EQ(PointTableFind(&table, id), 7);
    EXPECT_EQ(table.count, 1);
    PointTableFree(&table);
}

// Adds ids 1, 2, 3 ... in pieces of 1 to 7 and, once 100 are in, one piece longer than a block;
// the number of ids added in whole pieces.
int AddPieces(PointBlocks* list, int total) {
    std::vector<PointId> piece;
    int added = 0;
    bool longAdded = false;
    // Sizes 1 to 7 add up to 28, so three rounds give 84 and the pieces 1 to 6 of the fourth bring
    // it to 105. The long piece then takes the turn of the 7.
    for (int next = 1; added < total; next = next % 7 + 1) {
        int size = next;
        if (added >= 100 && !longAdded) {
            size = 3 * kFirstBlockPoints;
            longAdded = true;
        }
        piece.clear();
        // The last piece is cut short so that the sum lands exactly on the total.
        for (int i = 0; i < size && added + i < total; ++i) piece.push_back(PointId(added + i + 1));
        // A refused piece is not counted, even if part of it would have fitted.
        if (PointBlocksAppend(list, piece.data(), std::int32_t(piece.size())) == 0) break;
        added += int(piece.size());
    }
    return added;
}

// The first three blocks hold seven times kFirstBlockPoints together, which leaves one such share
// for the fourth. Ids run from 1 in order, so the id at place index must be index + 1 across all
// blocks.
TEST_F(IndexMemory, BlocksKeepEveryIdInOrderAndTheNextBlocksFirstIdsAfterEach) {
    constexpr int kIds = 8 * kFirstBlockPoints;  // blocks of 1, 2 and 4, and part of the fourth
    PointBlocks list;
    PointBlocksInit(&list);
    ASSERT_EQ(AddPieces(&list, kIds), kIds);
    ASSERT_EQ(list.blockCount, 4);
    EXPECT_EQ(kx::LiveBlocks().size(), 4u) << "a block that fills is kept where it is";
    PointBlocksSeal(&list);
    int index = 0;
    for (std::int32_t block = 0; block < list.blockCount; ++block) {
        ASSERT_EQ(PointBlockStart(block), index);
        for (std::int32_t i = 0; i < PointBlockCount(&list, block); ++i, ++index)
            ASSERT_EQ(list.blocks[block][i], PointId(index + 1)) << "block " << block << " place " << i;
        if (block + 1 == list.blockCount) continue;
        // Each block has room past its own size for copies of the ids that come next, so a short
        // run crossing the block's end can be read in place. The last block has no successor and
        // is skipped above.
        for (std::int32_t i = 0; i < kPointsAfterBlock; ++i)
            EXPECT_EQ(list.blocks[block][PointBlockSize(block) + i], list.blocks[block + 1][i]) << "after " << block;
    }
    EXPECT_EQ(index, kIds);
    PointBlocksFree(&list);
    EXPECT_TRUE(kx::LiveBlocks().empty());
    EXPECT_EQ(list.count, 0);
}

TEST_F(IndexMemory, BlocksAreGivenUpPastTheirMost) {
    const std::vector<PointId> piece(std::size_t(1) << 20, 5);
    PointBlocks list;
    PointBlocksInit(&list);
    // The place where a block after the last would start is also the number of ids all blocks hold
    // together.
    const std::int32_t most = PointBlockStart(kMostBlocks);
    while (list.count + std::int32_t(piece.size()) <= most)
        ASSERT_EQ(PointBlocksAppend(&list, piece.data(), std::int32_t(piece.size())), 1) << list.count;
    // Less than one whole piece is left here. Filling it exactly shows that the limit itself is
    // still allowed and only the id after it is refused.
    const std::int32_t room = most - list.count;
    ASSERT_EQ(PointBlocksAppend(&list, piece.data(), room), 1) << "filled to the last place";
    EXPECT_EQ(list.blockCount, kMostBlocks);
    EXPECT_EQ(PointBlocksAppend(&list, piece.data(), 1), 0) << "one more than the most";
    EXPECT_EQ(list.lost, 1);
    EXPECT_TRUE(kx::LiveBlocks().empty()) << "a list given up keeps no memory";
    PointBlocksFree(&list);
}

TEST_F(IndexMemory, BlocksAreLostAtAFailureGivenUpAndGrowOnWhenRetried) {
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retried" : "given up");
        kx::Reset();
        kx::SetRetry(retry);
        kx::SetFailAt(2);  // the second block
        PointBlocks list;
        PointBlocksInit(&list);
        // Given up, the answer is the 105 ids added before the long piece, although the list
        // itself has dropped them by then. Retried, all 3000 ids fit in the first two blocks.
        EXPECT_EQ(AddPieces(&list, kMany * 3), retry ? kMany * 3 : 105) << "the long piece needs the second block";
        EXPECT_TRUE(kx::FailureRaised());
        EXPECT_EQ(list.lost, retry ? 0 : 1);
        EXPECT_EQ(kx::LiveBlocks().size(), retry ? 2u : 0u) << "a lost list keeps no memory";
        const PointId one = 1;
        // A single id would need no large block, so a refusal here comes from the list being lost
        // and not from its size.
        EXPECT_EQ(PointBlocksAppend(&list, &one, 1), retry ? 1 : 0) << "a lost list stays lost";
        PointBlocksFree(&list);
        EXPECT_TRUE(kx::LiveBlocks().empty());
        EXPECT_EQ(kx::OpenCheckpoints(), 0);
    }
}

}  // namespace
}  // namespace plugin_test
