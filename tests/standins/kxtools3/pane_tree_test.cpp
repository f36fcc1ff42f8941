// The rows a tree pane keeps between its reads, counted as rows open and close: on random trees,
// after random inputs that open and close rows and branches, every answer of the driver's row
// functions is the one a plain walk of the tree gives, and the window is drawn as it is drawn
// from a fresh read.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "standins/kxtools3/pane_tree.h"
#include "tests/standins/kxtools3/fake_tree.h"
#include "tests/standins/kxtools3/toolkit_test.h"
#include "tests/support/seeded_random.h"

namespace kxtools3_test {
namespace {

using test_support::SeededRandom;

// A tree of random shape: each node below a random earlier one (or at the top level), so that
// chains, wide lists and both come up; names of random lengths, some repeated.
struct RandomTree {
    std::vector<std::unique_ptr<FakeNode>> nodes;
    FakeTree tree;

    RandomTree(SeededRandom& random, int count) {
        for (int n = 0; n < count; ++n) {
            auto node = std::make_unique<FakeNode>();
            node->name = "N" + std::to_string(random.Below(static_cast<std::uint32_t>(count / 2 + 1))) +
                         std::string(random.Below(12), 'x');
            node->weight = random.OneIn(3) ? "--" : std::string(random.Below(20), 'w');
            node->open = !random.OneIn(4);
            FakeNode* parent =
                n == 0 || random.OneIn(8) ? nullptr : nodes[random.Below(static_cast<std::uint32_t>(n))].get();
            // Deep chains now and then: below the node made last.
            if (n > 0 && random.OneIn(3)) parent = nodes.back().get();
            (parent != nullptr ? parent->children : tree.roots).push_back(node.get());
            nodes.push_back(std::move(node));
        }
    }
};

struct Shown {
    FakeNode* node;
    int depth;
    int parent;  // row, -1 at the top level
    int topPlace;
};

// The rows as the tree shows them: a plain walk down the open nodes.
void Walk(const std::vector<FakeNode*>& list, int depth, int parent, int topPlace, std::vector<Shown>& rows) {
    for (std::size_t place = 0; place < list.size(); ++place) {
        FakeNode* node = list[place];
        const int top = depth == 0 ? static_cast<int>(place) : topPlace;
        rows.push_back({node, depth, parent, top});
        if (node->open) Walk(node->children, depth + 1, static_cast<int>(rows.size()) - 1, top, rows);
    }
}

// Every node, those under closed nodes too, in the order they would show all open.
void WalkEvery(const std::vector<FakeNode*>& list, std::vector<FakeNode*>& every) {
    for (FakeNode* node : list) {
        every.push_back(node);
        WalkEvery(node->children, every);
    }
}

void ExpectRowsAsWalked(WPaneHandle pane, const FakeTree& tree) {
    std::vector<Shown> rows;
    Walk(tree.roots, 0, -1, 0, rows);
    std::vector<FakeNode*> every;
    WalkEvery(tree.roots, every);
    ASSERT_EQ(kx::ShownRowCount(pane), static_cast<int>(rows.size()));
    const std::vector<kx::TreeRow> shown = kx::ShownRows(pane, 0, static_cast<int>(rows.size()) + 5);
    ASSERT_EQ(shown.size(), rows.size());
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const Shown& want = rows[static_cast<std::size_t>(row)];
        SCOPED_TRACE("row " + std::to_string(row));
        ASSERT_EQ(shown[static_cast<std::size_t>(row)].item, want.node);
        EXPECT_EQ(shown[static_cast<std::size_t>(row)].depth, want.depth);
        EXPECT_EQ(shown[static_cast<std::size_t>(row)].text0, want.node->name);
        EXPECT_EQ(kx::ShownParent(pane, row), want.parent);
        EXPECT_EQ(kx::TopLevelPlace(pane, row), want.topPlace);
        EXPECT_EQ(kx::ShownRowOfItem(pane, want.node), row);
        const int place = kx::EveryRowOfShown(pane, row);
        ASSERT_GE(place, 0);
        EXPECT_EQ(every[static_cast<std::size_t>(place)], want.node);
        EXPECT_EQ(kx::ShownRowOfEvery(pane, place), row);
    }
    // Past either end, nothing.
    EXPECT_TRUE(kx::ShownRows(pane, static_cast<int>(rows.size()), 1).empty());
    EXPECT_TRUE(kx::ShownRows(pane, -1, 1).empty());
    EXPECT_EQ(kx::ShownParent(pane, static_cast<int>(rows.size())), -1);
}

class ShownRows : public ToolkitTest {};

TEST_F(ShownRows, FollowEveryOpenAndCloseAsAWalkOfTheTreeWould) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        kx::Reset();
        SeededRandom random(seed);
        RandomTree made(random, 150 + static_cast<int>(random.Below(200)));
        InputQueue input;
        kx::SetInputSource(&input);
        const TreeWindowParts parts = BuildTreeWindow(made.tree);
        WObjOpen(parts.window);
        ASSERT_NO_FATAL_FAILURE(ExpectRowsAsWalked(parts.pane, made.tree));
        for (int step = 0; step < 40; ++step) {
            const int rows = kx::ShownRowCount(parts.pane);
            const int row = static_cast<int>(random.Below(static_cast<std::uint32_t>(rows)));
            const kx::TreeRow chosen = kx::ShownRows(parts.pane, row, 1).front();
            if (chosen.childCount == 0) continue;
            const kx::Input inputs[] = {kx::Input::Expand(row), kx::Input::Collapse(row), kx::Input::ExpandBranch(row),
                                        kx::Input::CollapseBranch(row)};
            input.Queue(parts.window, inputs[random.Below(4)]);
            WManGetInput(parts.window, 1);
            ASSERT_NO_FATAL_FAILURE(ExpectRowsAsWalked(parts.pane, made.tree)) << "step " << step;
            // What is kept as rows open and close draws as a fresh read does: the widths the texts
            // need and the depth of the deepest row shown follow too.
            input.Queue(parts.window,
                        kx::Input::Scroll(static_cast<int>(random.Below(static_cast<std::uint32_t>(rows)))));
            WManGetInput(parts.window, 1);
            const std::string drawn = kx::Draw(parts.window);
            TreePaneUpdate(parts.pane);
            ASSERT_EQ(kx::Draw(parts.window), drawn) << "step " << step;
        }
        WObjDestroy(parts.window);
        kx::SetInputSource(nullptr);
    }
}

// What the rows shown hold at most, kept through every open and close as a walk finds it.
TEST_F(ShownRows, HoldTheWidestTextsAndTheDeepestRowAsTheyOpenAndClose) {
    for (std::uint64_t seed = 20; seed <= 28; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeededRandom random(seed);
        RandomTree made(random, 120 + static_cast<int>(random.Below(150)));
        kx::detail::PaneTree tree;
        ASSERT_FALSE(tree.Read(&made.tree, kFakeCallbacks, 100000));
        for (int step = 0; step < 60; ++step) {
            std::vector<Shown> rows;
            Walk(made.tree.roots, 0, -1, 0, rows);
            kx::detail::ShownSpan want;
            want.rows = static_cast<int>(rows.size());
            for (const Shown& row : rows) {
                want.deepest = std::max(want.deepest, row.depth);
                want.needs0 = std::max(want.needs0, 2 * row.depth + 2 + static_cast<int>(row.node->name.size()));
                want.needs1 = std::max(want.needs1, static_cast<int>(row.node->weight.size()));
            }
            const kx::detail::ShownSpan got = tree.Shown();
            ASSERT_EQ(got.rows, want.rows) << "step " << step;
            ASSERT_EQ(got.deepest, want.deepest) << "step " << step;
            ASSERT_EQ(got.needs0, want.needs0) << "step " << step;
            ASSERT_EQ(got.needs1, want.needs1) << "step " << step;
            // One item opened or closed, or a whole branch of them, as the pump tells them.
            const std::int32_t index = static_cast<std::int32_t>(random.Below(static_cast<std::uint32_t>(tree.Size())));
            FakeNode* node = static_cast<FakeNode*>(tree.At(index).item);
            if (random.OneIn(3)) {
                std::vector<bool> opens;
                const bool open = random.OneIn(2);
                for (std::int32_t at = index; at < tree.At(index).end; ++at) {
                    FakeNode* below = static_cast<FakeNode*>(tree.At(at).item);
                    if (!below->children.empty()) below->open = open;
                    opens.push_back(below->open);
                }
                tree.SetOpenRange(index, tree.At(index).end, opens);
            } else {
                node->open = !node->open;
                tree.SetOpen(index, node->open);
            }
        }
    }
}

TEST_F(ShownRows, FindsEveryRowByANameItHoldsGoingRound) {
    SmallTree small;  // A (open) over B (closed, over C) and D; E
    const TreeWindowParts parts = BuildTreeWindow(small.tree);
    WObjOpen(parts.window);
    const struct {
        int from;  // among every row: A 0, B 1, C 2, D 3, E 4
        const char* text;
        int found;
    } cases[] = {
        {0, "c", 2},   // under the closed B
        {2, "C", 2},   // the only one: itself, once round
        {4, "a", 0},   // round from the last
        {-1, "b", 1},  // from before the first
        {0, "zz", -1}, {0, "", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx::FindEveryRow(parts.pane, c.from, c.text), c.found) << c.from << " " << c.text;
    EXPECT_EQ(kx::ShownRowOfEvery(parts.pane, 2), -1) << "C is under the closed B";
    WObjDestroy(parts.window);
}

}  // namespace
}  // namespace kxtools3_test
