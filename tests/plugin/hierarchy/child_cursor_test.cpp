// ItemChildAt goes on from the member it answered last: every pattern of requests, in one list and
// across lists, answers what a walk from the head answers, also after the lists change between
// requests, and a list read in order costs a step per member.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/plugin/plugin_fixture.h"

namespace plugin_test {
namespace {

constexpr int kTops = 7;
constexpr int kChildren = 3;

// Top-level nodes 1..7; under the first and the fourth, three children each.
class ChildCursor : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        tops.clear();
        for (PolygonId id = 1; id <= kTops; ++id) tops.push_back(NodeCreate(&bare.tree, id, nullptr));
        for (int top : {0, 3}) {
            for (PolygonId id = 0; id < kChildren; ++id)
                NodeCreate(&bare.tree, 100 * (top + 1) + id, tops[std::size_t(top)]);
        }
    }
    void TearDown() override {
        TreeClear(&bare.tree);
        PluginTest::TearDown();
    }
    // The member at index as a walk from the head finds it.
    static void* Walked(NodeList* list, int index) {
        if (index < 0) return nullptr;
        for (ListNode* link = list->head; link->succ != nullptr; link = link->succ) {
            if (index-- == 0) return NodeOf(link);
        }
        return nullptr;
    }
    // Asks for each (list holder, index) in turn; every answer must be the walked one.
    void ExpectReads(const std::vector<std::pair<OstrodNode*, int>>& reads) {
        for (const auto& [holder, index] : reads) {
            NodeList* list = holder != nullptr ? &holder->children : &bare.tree.roots;
            SCOPED_TRACE("index " + std::to_string(index) + (holder != nullptr ? " below a node" : " at the top"));
            EXPECT_EQ(ItemChildAt(&bare.tree, holder, index), Walked(list, index));
        }
    }

    BareTree bare;
    std::vector<OstrodNode*> tops;
};

TEST_F(ChildCursor, EveryPatternOfRequestsAnswersTheWalkedMember) {
    OstrodNode* const top = nullptr;  // the top level's list
    struct Pattern {
        const char* name;
        std::function<std::vector<std::pair<OstrodNode*, int>>()> reads;
    };
    const std::vector<Pattern> patterns{
        {"forward",
         [&] {
             return std::vector<std::pair<OstrodNode*, int>>{{top, 0}, {top, 1}, {top, 2},
                                                             {top, 3}, {top, 6}, {top, 7}};
         }},
        {"the same index again",
         [&] {
             return std::vector<std::pair<OstrodNode*, int>>{{top, 4}, {top, 4}, {top, 5}, {top, 5}};
         }},
        {"backward",
         [&] {
             return std::vector<std::pair<OstrodNode*, int>>{{top, 6}, {top, 5}, {top, 2}, {top, 0}};
         }},
        {"outside and back",
         [&] {
             return std::vector<std::pair<OstrodNode*, int>>{{top, 3}, {top, 9}, {top, 4}, {top, -1}, {top, 5}};
         }},
        {"depth-first, as the pane reads",
         [&] {
             return std::vector<std::pair<OstrodNode*, int>>{{nullptr, 0}, {tops[0], 0}, {tops[0], 1}, {tops[0], 2},
                                                             {nullptr, 1}, {nullptr, 2}, {nullptr, 3}, {tops[3], 0},
                                                             {tops[3], 1}, {nullptr, 4}, {tops[0], 2}, {nullptr, 6}};
         }},
    };
    for (const Pattern& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        ExpectReads(pattern.reads());
    }
}

// Each change comes between a read that leaves the cursor on index 3 and the reads after it.
TEST_F(ChildCursor, ChangedListsAreReadAfresh) {
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"the member answered is destroyed", [&] { NodeDestroy(tops[3]); }},
        {"a member before it is destroyed", [&] { NodeDestroy(tops[1]); }},
        {"a top-level reorder puts the last first", [&] { NodeMove(&bare.tree, tops[6], nullptr, 0); }},
        {"a node is appended", [&] { NodeCreate(&bare.tree, 50, nullptr); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        ExpectReads({{nullptr, 2}, {nullptr, 3}});
        change();
        ExpectReads({{nullptr, 3}, {nullptr, 4}, {nullptr, 5}, {nullptr, 6}, {nullptr, 7}});
    }
}

// Reading k siblings in order takes k steps, one link each, not the k²/2 of walks from the head.
// Each link behind the cursor is cut once the cursor has passed it, so only a walk that goes on
// from the member answered last can still reach the next one; asking again for that member, as a
// read may, takes no step at all.
TEST_F(ChildCursor, ReadingSiblingsInOrderTakesAStepEach) {
    constexpr int kSiblings = 1000;
    constexpr std::uint32_t kStamp = 5;
    std::vector<ListNode> siblings(kSiblings);
    NodeList list;
    NewList(&list);
    for (ListNode& sibling : siblings) AddTail(&list, &sibling);
    ::ChildCursor cursor{};
    for (int i = 0; i < kSiblings; ++i) {
        ASSERT_EQ(ChildCursorSeek(&cursor, &list, i, kStamp), &siblings[std::size_t(i)]) << i;
        ASSERT_EQ(ChildCursorSeek(&cursor, &list, i, kStamp), &siblings[std::size_t(i)]) << i << " again";
        if (i > 0) siblings[std::size_t(i) - 1].succ = nullptr;  // the way from the head ends there now
    }
    EXPECT_EQ(ChildCursorSeek(&cursor, &list, kSiblings, kStamp), nullptr) << "one past the last";
    EXPECT_EQ(ChildCursorSeek(&cursor, &list, 1, kStamp), nullptr) << "behind the cursor, from the cut head";
}

TEST_F(ChildCursor, ARebuildStartsEveryListAfresh) {
    HostRun host(MeshOf({{TagMake("BONE"), {0, 1}}, {TagMake("BONE"), {2, 3}}, {TagMake("BONE"), {4, 5}}}));
    ExpectReads({{nullptr, 5}});
    TreeRebuild(&bare.tree, host.Begin());
    ExpectReads({{nullptr, 0}, {nullptr, 1}, {nullptr, 2}, {nullptr, 3}});
    EXPECT_EQ(ItemChildCount(&bare.tree, nullptr), 3);
    bare.tree.edit->endEdit(bare.tree.edit->state, 0, 0);
}

}  // namespace
}  // namespace plugin_test
