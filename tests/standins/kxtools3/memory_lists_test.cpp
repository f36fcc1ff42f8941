// Sized memory and the sentinel list.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/standins/kxtools3/toolkit_test.h"

namespace kxtools3_test {
namespace {

using Memory = ToolkitTest;
using MemoryDeath = ToolkitTest;

TEST_F(Memory, BlocksAreZeroFilledAndListedWithTheirSize) {
    // The first block is filled with 0xAB and given back, so if the next 64 bytes come from the
    // same storage, a missing clear shows up as 0xAB instead of zero.
    auto* dirty = static_cast<unsigned char*>(StdAlloc(64));
    std::memset(dirty, 0xAB, 64);
    FreeHeap(dirty, 64);
    auto* first = static_cast<unsigned char*>(StdAlloc(64));
    void* second = StdAlloc(12);
    EXPECT_EQ(std::vector<unsigned char>(first, first + 64), std::vector<unsigned char>(64, 0));
    const std::vector<kx::LiveBlock> live = kx::LiveBlocks();
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0].block, first);
    EXPECT_EQ(live[0].size, 64);
    EXPECT_EQ(live[1].block, second);
    EXPECT_EQ(live[1].size, 12);
    // StdFreeArm and FreeHeap both take the block's size and both remove it from the live list, so
    // the list must be empty after one call of each.
    StdFreeArm(first, 64);
    FreeHeap(second, 12);
    EXPECT_TRUE(kx::LiveBlocks().empty());
}

// A tree's worth of blocks, given back in an order of their own while others are taken: each is
// found with its size until it is given back, and the blocks left are listed in the order taken.
TEST_F(Memory, ManyBlocksTakenAndGivenBackInAnyOrderAreEachFound) {
    constexpr int kBlocks = 20000;
    std::vector<std::pair<void*, std::int32_t>> taken;
    for (int i = 0; i < kBlocks; ++i) {
        // Sizes run from 8 to 307 and vary from block to block: i = 0 gives 8, i = 1 gives 45, i =
        // 9 gives 8 + 333 % 300 = 41. A block mixed up with its neighbour is then noticed by its
        // size.
        const std::int32_t size = 8 + (i * 37) % 300;
        taken.emplace_back(StdAlloc(size), size);
    }
    // Every third from the end, then every third from the middle: holes all over the table.
    std::vector<std::pair<void*, std::int32_t>> kept;
    for (int i = 0; i < kBlocks; ++i) {
        // 7919 shares no factor with 20000, so the product modulo kBlocks visits every index
        // exactly once, in scattered order: i = 1 picks 7919, i = 3 picks 3757. A factor in common
        // would give some blocks back twice and others not at all. The largest product, about 158
        // million, still fits an int.
        const auto& [block, size] = taken[static_cast<std::size_t>((i * 7919) % kBlocks)];
        if (i % 3 == 0) kept.emplace_back(block, size);
        else FreeHeap(block, size);
        // New blocks are taken between the returns, so the table has to grow and shrink at the
        // same time. With 6667 blocks kept above and 4000 taken here, 10667 are live at the end.
        if (i % 5 == 0) kept.emplace_back(StdAlloc(24), 24);
    }
    std::vector<kx::LiveBlock> live = kx::LiveBlocks();
    ASSERT_EQ(live.size(), kept.size());
    for (const auto& one : kept) {
        // The search goes by address because kept is in the order of the scattered visits, not the
        // order in which the blocks were taken.
        const auto found =
            std::find_if(live.begin(), live.end(), [&](const kx::LiveBlock& b) { return b.block == one.first; });
        ASSERT_NE(found, live.end());
        EXPECT_EQ(found->size, one.second);
    }
    for (const auto& [block, size] : kept) FreeHeap(block, size);
    EXPECT_TRUE(kx::LiveBlocks().empty());
}

TEST_F(MemoryDeath, WrongSizeNamesBothSizes) {
    void* block = StdAlloc(16);
    // EXPECT_DEATH runs its statement in a child process, so the block stays live in this one.
    // That is why a second wrong size can be tried on it and the right size still has to give it
    // back at the end.
    EXPECT_DEATH(FreeHeap(block, 8), "taken with size 16 but given back with size 8");
    EXPECT_DEATH(StdFreeArm(block, 17), "taken with size 16 but given back with size 17");
    FreeHeap(block, 16);
}

TEST_F(MemoryDeath, UnknownOrFreedBlockStops) {
    int local = 0;
    EXPECT_DEATH(FreeHeap(&local, 4), "never taken with StdAlloc or is already given back");
    void* block = StdAlloc(4);
    FreeHeap(block, 4);
    EXPECT_DEATH(FreeHeap(block, 4), "already given back");
}

TEST_F(MemoryDeath, SizeNoBlockCanHaveStops) {
    // The expected text is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(StdAlloc(0), "StdAlloc\\(0\\): not a size");
    EXPECT_DEATH(StdAlloc(-5), "StdAlloc\\(-5\\): not a size");
    // The largest 32-bit signed value is positive but still refused, so the check has an upper
    // bound as well as a lower one.
    EXPECT_DEATH(StdAlloc(0x7fffffff), "not a size");
}

// ---- lists ------------------------------------------------------------------------------------

struct Named {
    // Must stay the first member: Names() casts a ListNode pointer straight back to the Named that
    // holds it.
    ListNode node;
    char name;
};

class Lists : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        NewList(&list);
        // All five nodes are made before any is linked. Growing the vector later could move them
        // and leave the links pointing at freed storage.
        for (char name = 'a'; name <= 'e'; ++name) nodes.push_back({{nullptr, nullptr}, name});
    }
    ListNode* Node(char name) { return &nodes[static_cast<std::size_t>(name - 'a')].node; }

    // The names forwards, through the successors up to the sentinel, and checked backwards
    // through the predecessors from tailPred.
    std::string Names() {
        std::string forwards;
        // The walk stops at the node whose succ is null. That is the header itself seen from its
        // tail word, so the sentinel is never cast to Named.
        for (ListNode* n = list.head; n->succ != nullptr; n = n->succ) forwards += reinterpret_cast<Named*>(n)->name;
        std::string backwards;
        // Backwards, the header is seen from its head word, and its pred is the same null tail
        // word.
        for (ListNode* n = list.tailPred; n->pred != nullptr; n = n->pred)
            backwards.insert(0, 1, reinterpret_cast<Named*>(n)->name);
        EXPECT_EQ(forwards, backwards) << "the predecessor links disagree";
        return forwards;
    }

    NodeList list{};
    std::vector<Named> nodes;
};

TEST_F(Lists, NewListIsTheSentinelHeader) {
    EXPECT_EQ(list.head, reinterpret_cast<ListNode*>(&list.tail));
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.tailPred, reinterpret_cast<ListNode*>(&list.head));
    EXPECT_EQ(list.head->succ, nullptr) << "an empty list's first node is the sentinel";
    EXPECT_EQ(Names(), "");
}

TEST_F(Lists, AddInsertAndRemoveKeepBothDirections) {
    struct Step {
        const char* what;
        std::function<void()> run;
        const char* expected;
    };
    // The steps build on one another: each expected string is the whole list after all the steps
    // so far, so a step cannot be moved or dropped without changing those after it.
    const std::vector<Step> steps = {
        {"AddTail a", [&] { AddTail(&list, Node('a')); }, "a"},
        {"AddTail b", [&] { AddTail(&list, Node('b')); }, "ab"},
        {"AddHead c", [&] { AddHead(&list, Node('c')); }, "cab"},
        {"Insert d behind a", [&] { Insert(&list, Node('d'), Node('a')); }, "cadb"},
        {"Insert e behind the last", [&] { Insert(&list, Node('e'), Node('b')); }, "cadbe"},
        {"Remove a (middle)", [&] { Remove(Node('a')); }, "cdbe"},
        {"Insert a with no predecessor", [&] { Insert(&list, Node('a'), nullptr); }, "acdbe"},
        {"Remove a (first)", [&] { Remove(Node('a')); }, "cdbe"},
        {"Remove e (last)", [&] { Remove(Node('e')); }, "cdb"},
        {"Remove c, d, b",
         [&] {
             // Takes the first node twice and then the only one left, so the header has to become
             // an empty list again; the AddHead that follows proves it can still be used.
             Remove(Node('c'));
             Remove(Node('d'));
             Remove(Node('b'));
         },
         ""},
        {"AddHead into empty", [&] { AddHead(&list, Node('e')); }, "e"},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(Names(), step.expected) << "after " << step.what;
    }
    // Both walks end on this one word, so it has to stay null through every change.
    EXPECT_EQ(list.tail, nullptr) << "the header's middle word was written";
}

}  // namespace
}  // namespace kxtools3_test
