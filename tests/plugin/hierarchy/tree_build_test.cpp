// The hierarchy's build rules over a table of meshes, NodeFind's search order, clearing and
// rebuilding, toolkit failures while nodes are made, and a differential check against the model
// of the hierarchy (reference/hierarchy) on random meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/plugin/hierarchy/build_model.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/seeded_random.h"

namespace plugin_test {
namespace {

// Turns small tables of polygons into Ostrod trees and compares the result as text. The rows
// become the mesh of a test host, TreeRebuild reads the host's edit into a BareTree, and Shape
// prints the nodes by label, with children in parentheses after their parent. The same rows go to
// ModelShape, so the build, the table and the model check one another. The remaining tests call
// the node functions directly and count kx's live blocks to see what is released. Toolkit failures
// are armed with SetFailAt right before the step under test, since the count starts there.
constexpr TagType kBone = TagMake("BONE");
constexpr TagType kFace = TagMake("FACE");

// The order of polygons is part of the case, because the build depends on it. With P {0, 1}, Q {5,
// 1} and C {1, 2}, both P and Q end where C starts, and C goes under whichever of them comes
// first.
struct BuildCase {
    const char* name;
    std::vector<PolygonRow> polygons;
    const char* shape;
};

// The stand-in host over the polygons, and each polygon's label by its id.
struct LabelledHost {
    // Labels pair up by position: the id at index i of PolygonIds belongs to row i. Faces get a
    // label too, so an index is never shifted by the polygons that make no node.
    explicit LabelledHost(const std::vector<PolygonRow>& polygons) : run(MeshOf(Polys(polygons))) {
        std::vector<PolygonId> ids = run.PolygonIds();
        for (std::size_t i = 0; i < ids.size(); ++i) labels[ids[i]] = polygons[i].label;
    }
    // Static because it runs in the initializer of run, before labels is constructed. The label is
    // dropped here, as the mesh has no use for it, and the polygons carry no tags.
    static std::vector<Poly> Polys(const std::vector<PolygonRow>& polygons) {
        std::vector<Poly> out;
        for (const PolygonRow& row : polygons) out.push_back(Poly{row.type, row.points, {}});
        return out;
    }
    HostRun run;
    Labels labels;
};

// clang-format off
const BuildCase kBuildCases[] = {
    {"EmptyMesh", {}, ""},
    {"NoOstrods", {{"F", kFace, {0, 1, 2}}}, ""},
    {"ChainInOrder", {{"A", kBone, {0, 1}}, {"B", kBone, {1, 2}}, {"C", kBone, {2, 3}}}, "A(B(C))"},
    {"ChainReversed", {{"C", kBone, {2, 3}}, {"B", kBone, {1, 2}}, {"A", kBone, {0, 1}}}, "A(B(C))"},
    {"ChainShuffled", {{"C", kBone, {2, 3}}, {"A", kBone, {0, 1}}, {"D", kBone, {3, 4}}, {"B", kBone, {1, 2}}},
     "A(B(C(D)))"},
    {"SharedStartUnderTip", {{"P", kBone, {0, 1}}, {"X", kBone, {1, 2}}, {"Y", kBone, {1, 3}}}, "P(X Y)"},
    {"SiblingsInScanOrder", {{"Y", kBone, {1, 3}}, {"P", kBone, {0, 1}}, {"X", kBone, {1, 2}}}, "P(Y X)"},
    {"SharedStartNoParent", {{"X", kBone, {1, 2}}, {"Y", kBone, {1, 3}}}, "X Y"},
    {"SharedTipFirstWins", {{"P", kBone, {0, 1}}, {"Q", kBone, {5, 1}}, {"C", kBone, {1, 2}}}, "P(C) Q"},
    {"SharedTipOtherOrder", {{"Q", kBone, {5, 1}}, {"P", kBone, {0, 1}}, {"C", kBone, {1, 2}}}, "Q(C) P"},
    {"OtherTypeNeverParent", {{"F", kFace, {9, 1, 4}}, {"A", kBone, {1, 2}}}, "A"},
    {"OtherTypeNotInTree", {{"A", kBone, {0, 1}}, {"F", kFace, {1, 2}}}, "A"},
    {"OnePointIsChild", {{"A", kBone, {0, 1}}, {"S", kBone, {1}}}, "A(S)"},
    {"OnePointNeverParent", {{"S", kBone, {5}}, {"T", kBone, {5, 6}}}, "S T"},
    {"ThreePointsTipIsSecond", {{"A", kBone, {0, 1, 9}}, {"B", kBone, {1, 2}}}, "A(B)"},
    {"ThreePointsThirdIsNoTip", {{"A", kBone, {0, 1, 9}}, {"B", kBone, {9, 2}}}, "A B"},
    {"NoPointsStaysTop", {{"A", kBone, {0, 1}}, {"N", kBone, {}}}, "A N"},
    {"RingOfTwo", {{"A", kBone, {0, 1}}, {"B", kBone, {1, 0}}}, ""},
    {"RingOfThree", {{"A", kBone, {0, 1}}, {"B", kBone, {1, 2}}, {"C", kBone, {2, 0}}}, ""},
    {"RingTakesEarlierChild", {{"A", kBone, {0, 1}}, {"C", kBone, {1, 5}}, {"B", kBone, {1, 0}}}, ""},
    {"AfterRingClosedTopLevel", {{"A", kBone, {0, 1}}, {"B", kBone, {1, 0}}, {"C", kBone, {1, 5}}}, "C"},
    {"SelfLoopHidden", {{"S", kBone, {3, 3}}}, ""},
    {"SelfLoopUnderEarlierTip", {{"P", kBone, {0, 3}}, {"S", kBone, {3, 3}}}, "P(S)"},
    {"TwoChains", {{"A", kBone, {0, 1}}, {"B", kBone, {7, 8}}, {"A1", kBone, {1, 2}}, {"B1", kBone, {8, 9}},
                   {"A2", kBone, {1, 3}}, {"A11", kBone, {2, 4}}}, "A(A1(A11) A2) B(B1)"},
};
// clang-format on

void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.name; }

// PluginTest already brings gtest's Test base, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class BuildRules : public PluginTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(BuildRules, GiveTheShape) {
    LabelledHost host(GetParam().polygons);
    BareTree bare;
    // The answer is 1 for the empty mesh and for pure rings as well, so it tells that the rebuild
    // took place, not that the tree has rows.
    ASSERT_EQ(TreeRebuild(&bare.tree, host.run.Begin()), 1);
    EXPECT_EQ(Shape(&bare.tree, host.labels), GetParam().shape);
    EXPECT_EQ(GetParam().shape, ModelShape(GetParam().polygons)) << "the model disagrees with the table";
}

// The case name becomes part of the gtest name, so names in the table must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Meshes, BuildRules, ::testing::ValuesIn(kBuildCases),
                         [](const auto& param) { return std::string(param.param.name); });

using Hierarchy = PluginTest;

// A {0, 1} and B {1, 0} start at each other's tip, so each becomes the other's parent and neither
// hangs from the top level. C {1, 5} starts at A's tip, but comes after the ring has closed and
// stays at the top.
TEST_F(Hierarchy, RingNodesAreNotFoundButReleased) {
    HostRun host(MeshOf({{kBone, {0, 1}}, {kBone, {1, 0}}, {kBone, {1, 5}}}));
    PolygonId a = host.PolygonIds()[0];
    PolygonId c = host.PolygonIds()[2];
    BareTree bare;
    TreeRebuild(&bare.tree, host.Begin());
    EXPECT_EQ(NodeFind(&bare.tree, a, nullptr), nullptr);
    ASSERT_NE(NodeFind(&bare.tree, c, nullptr), nullptr);
    // One block for each of A, B and C: the ring's nodes still exist although no search from the
    // top reaches them. TreeClear must therefore release more than it can reach from the roots,
    // while it counts C alone.
    EXPECT_EQ(kx::LiveBlocks().size(), 3u);
    EXPECT_EQ(TreeClear(&bare.tree), 1);
    EXPECT_TRUE(kx::LiveBlocks().empty()) << "the ring's nodes were not released";
}

// A, B at the top; A1, A2 under A; A11 under A1; B1 under B. Two nodes sharing a polygon id show
// which of them the search compares first.
struct FindOrder {
    // The node the search must return when both labels carry the same polygon id.
    const char* first;
    const char* second;
};

// The expected order is A, B, A1, A2, A11, B1. The first five pairs are its neighbours and so pin
// all of it. B before A1 rules out a plain depth-first walk, and A11 before B1 rules out a
// breadth-first one, which would finish the second level before the third.
TEST_F(Hierarchy, NodeFindComparesEachListWholeBeforeDescending) {
    const FindOrder orders[] = {{"A", "B"}, {"B", "A1"}, {"A1", "A2"}, {"A2", "A11"}, {"A11", "B1"}, {"A", "B1"}};
    for (const FindOrder& order : orders) {
        SCOPED_TRACE(std::string(order.first) + " before " + order.second);
        BareTree bare;
        TreeWindow* tree = &bare.tree;
        std::map<std::string, OstrodNode*> nodes;
        auto make = [&](const char* label, OstrodNode* parent) {
            // The conversion to std::string makes this a comparison of characters; two const char
            // pointers would compare addresses.
            bool shared = label == std::string(order.first) || label == std::string(order.second);
            // The size is read before the new label is inserted, so the other nodes get different
            // ids from 100 to 105 and cannot match the 7 searched for.
            PolygonId id = shared ? 7u : 100u + static_cast<PolygonId>(nodes.size());
            nodes[label] = NodeCreate(tree, id, parent);
        };
        // Parents must be made before their children: nodes["A"] for a label not yet made would
        // insert a null pointer, and the child would land at the top level.
        make("A", nullptr);
        make("B", nullptr);
        make("A1", nodes["A"]);
        make("A2", nodes["A"]);
        make("A11", nodes["A1"]);
        make("B1", nodes["B"]);
        EXPECT_EQ(NodeFind(tree, 7u, nullptr), nodes[order.first]);
    }
}

TEST_F(Hierarchy, NodeFindFromAStartSearchesOnlyItsDescendants) {
    BareTree bare;
    TreeWindow* tree = &bare.tree;
    OstrodNode* a = NodeCreate(tree, 1, nullptr);
    OstrodNode* a1 = NodeCreate(tree, 2, a);
    OstrodNode* a11 = NodeCreate(tree, 3, a1);
    // A second top-level node, outside a's subtree, so that the search for id 4 from a shows
    // whether it strays to the siblings of its start.
    NodeCreate(tree, 4, nullptr);
    EXPECT_EQ(NodeFind(tree, 1, a), nullptr) << "the start itself is never compared";
    EXPECT_EQ(NodeFind(tree, 3, a), a11);
    EXPECT_EQ(NodeFind(tree, 4, a), nullptr);
    EXPECT_EQ(NodeFind(tree, 3, a11), nullptr) << "a leaf has no descendants";
}

TEST_F(Hierarchy, DeepChainIsSearchedAndReleasedAtAnyDepth) {
    constexpr PolygonId kDepth = 200000;  // far deeper than a recursive walk's stack allows
    BareTree bare;
    TreeWindow* tree = &bare.tree;
    OstrodNode* top = NodeCreate(tree, 1, nullptr);
    OstrodNode* deepest = top;
    // Each new node hangs under the one before, so a node's id is also its depth, and the last one
    // is found only after the whole chain has been walked.
    for (PolygonId id = 2; id <= kDepth; ++id) deepest = NodeCreate(tree, id, deepest);
    OstrodNode* beside = NodeCreate(tree, kDepth + 1, nullptr);
    EXPECT_EQ(NodeFind(tree, kDepth, nullptr), deepest);
    EXPECT_EQ(NodeFind(tree, kDepth + 1, nullptr), beside);
    EXPECT_EQ(NodeFind(tree, kDepth + 1, top), nullptr);
    // Only top and beside are at the top level; the other 199999 nodes are released without being
    // counted.
    EXPECT_EQ(TreeClear(tree), 2);
    EXPECT_TRUE(kx::LiveBlocks().empty());
}

TEST_F(Hierarchy, TreeClearCountsTopLevelNodesOnly) {
    BareTree bare;
    TreeWindow* tree = &bare.tree;
    OstrodNode* tops[3];
    for (PolygonId i = 0; i < 3; ++i) tops[i] = NodeCreate(tree, i + 1, nullptr);
    OstrodNode* deep = NodeCreate(tree, 10, tops[0]);
    // Even steps hang the node under the one made last, odd steps under tops[1]. So 20 goes under
    // 10, 21 under tops[1], 22 under 21, and so on, while tops[2] stays a leaf. With the three
    // tops and node 10 that makes ten blocks.
    for (PolygonId i = 0; i < 6; ++i) deep = NodeCreate(tree, 20 + i, i % 2 == 0 ? deep : tops[1]);
    ASSERT_EQ(kx::LiveBlocks().size(), 10u);
    EXPECT_EQ(TreeClear(tree), 3);
    EXPECT_TRUE(ListIsEmpty(&tree->roots));
    EXPECT_TRUE(kx::LiveBlocks().empty());
    EXPECT_EQ(TreeClear(nullptr), 0);
}

TEST_F(Hierarchy, NewNodesAreExpandedWithEmptyTexts) {
    BareTree bare;
    OstrodNode* node = NodeCreate(&bare.tree, 5, nullptr);
    ASSERT_NE(node, nullptr);
    // Compares the whole flags value, so a new node may carry no other flag.
    EXPECT_EQ(node->flags, kNodeExpanded);
    EXPECT_STREQ(node->name, "");
    EXPECT_STREQ(node->weightMap, "");
    EXPECT_EQ(node->owner, &bare.tree);
    EXPECT_EQ(node->parent, nullptr);
}

TEST_F(Hierarchy, NodeDestroyTakesTheSubtreeAndUnlinks) {
    BareTree bare;
    TreeWindow* tree = &bare.tree;
    OstrodNode* a = NodeCreate(tree, 1, nullptr);
    OstrodNode* a1 = NodeCreate(tree, 2, a);
    NodeCreate(tree, 3, a1);
    NodeCreate(tree, 4, a);
    OstrodNode* b = NodeCreate(tree, 5, nullptr);
    NodeDestroy(a1);
    // Ids 2 and 3 need no label, since a1 has gone together with its child; the sibling 4 must
    // stay linked under A.
    EXPECT_EQ(Shape(tree, {{1, "A"}, {4, "A2"}, {5, "B"}}), "A(A2) B");
    NodeDestroy(nullptr);
    NodeDestroy(a);
    EXPECT_EQ(ItemChildAt(tree, nullptr, 0), b);
    // Five nodes were made; a1 took one child with it and a took its remaining one, which leaves
    // b's block alone.
    EXPECT_EQ(kx::LiveBlocks().size(), 1u);
}

TEST_F(Hierarchy, RebuildExpandsEveryRowAndReplacesTheEdit) {
    LabelledHost host({{"A", kBone, {0, 1}}, {"B", kBone, {1, 2}}});
    BareTree bare;
    MeshEdit* first = host.run.Begin();
    TreeRebuild(&bare.tree, first);
    // Closing A first makes the later check tell something: an open row after the rebuild can only
    // come from a newly expanded node, not from a state carried over.
    ItemSetOpen(&bare.tree, ItemChildAt(&bare.tree, nullptr, 0), 0);
    first->endEdit(first->state, 0, 0);  // the host grants one edit at a time
    MeshEdit* second = host.run.Begin();
    EXPECT_EQ(TreeRebuild(&bare.tree, second), 1);
    EXPECT_EQ(bare.tree.edit, second);
    EXPECT_EQ(ItemIsOpen(&bare.tree, ItemChildAt(&bare.tree, nullptr, 0)), 1);
    EXPECT_EQ(Shape(&bare.tree, host.labels), "A(B)");
    // The one end counted is the test's own call above.
    EXPECT_EQ(host.run.Count(modeler::HostOp::EndEdit), 1) << "a rebuild ends no edit";
    EXPECT_EQ(host.run.host.OpenEdit(), 2);
    EXPECT_EQ(kx::LiveBlocks().size(), 2u) << "the old nodes were not released";
}

TEST_F(Hierarchy, RebuildWithNullChangesNothing) {
    HostRun host(MeshOf({{kBone, {0, 1}}}));
    BareTree bare;
    MeshEdit* edit = host.Begin();
    TreeRebuild(&bare.tree, edit);
    // Kept to compare by address: a refused rebuild must leave this very node in place, not an
    // equal one built again.
    OstrodNode* node = static_cast<OstrodNode*>(ItemChildAt(&bare.tree, nullptr, 0));
    EXPECT_EQ(TreeRebuild(&bare.tree, nullptr), 0);
    EXPECT_EQ(TreeRebuild(nullptr, edit), 0);
    EXPECT_EQ(bare.tree.edit, edit);
    EXPECT_EQ(ItemChildAt(&bare.tree, nullptr, 0), node);
}

// ---- toolkit failures while nodes are made --------------------------------------------------

TEST_F(Hierarchy, NodeCreateFailureLeavesNothing) {
    BareTree bare;
    kx::SetFailAt(1);
    EXPECT_EQ(NodeCreate(&bare.tree, 1, nullptr), nullptr);
    EXPECT_TRUE(kx::FailureRaised());
    EXPECT_TRUE(ListIsEmpty(&bare.tree.roots));
    // Both lists are checked, as a failed node left linked in either would be met by a later walk
    // or clear.
    EXPECT_TRUE(ListIsEmpty(&bare.tree.everyNode));
    EXPECT_TRUE(kx::LiveBlocks().empty());
    EXPECT_EQ(kx::OpenCheckpoints(), 0);
}

TEST_F(Hierarchy, NodeCreateRetriedAfterFailure) {
    BareTree bare;
    OstrodNode* parent = NodeCreate(&bare.tree, 1, nullptr);
    kx::SetRetry(true);
    kx::SetFailAt(1);
    OstrodNode* node = NodeCreate(&bare.tree, 2, parent);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(kx::FailureRaised());
    EXPECT_EQ(ItemChildAt(&bare.tree, parent, 0), node);
    // A count of 1 shows that the failed attempt left no second entry under the parent.
    EXPECT_EQ(ItemChildCount(&bare.tree, parent), 1);
    EXPECT_EQ(kx::LiveBlocks().size(), 2u);
    EXPECT_EQ(kx::OpenCheckpoints(), 0);
}

TEST_F(Hierarchy, OstrodWhoseNodeFailedLeavesItsChildrenOnTopAndTheOthersTheirNumbers) {
    LabelledHost host({{"A", kBone, {0, 1}}, {"B", kBone, {1, 2}}, {"C", kBone, {2, 3}}});
    BareTree bare;
    kx::SetFailAt(3);  // the second node made, B's: after A's node and the first block of the build's index
    TreeRebuild(&bare.tree, host.run.Begin());
    // C starts at point 2, the tip of B. With no node for B there is no parent to find, so C
    // stands beside A instead of being lost.
    EXPECT_EQ(Shape(&bare.tree, host.labels), "A C");
    auto* c = static_cast<OstrodNode*>(ItemChildAt(&bare.tree, nullptr, 1));
    EXPECT_STREQ(ItemText(&bare.tree, c, 0), "Bone 3") << "numbered by its place in the mesh, B counted";
}

// ---- differential: the build against the model of the hierarchy -----------------------------

std::vector<PolygonRow> RandomMesh(test_support::SeededRandom& random) {
    std::vector<PolygonRow> polygons;
    // Up to a dozen polygons share point numbers drawn from 0 to 6, so common tips, rings and
    // self-loops come up often.
    int n = random.Between(0, 12);
    for (int i = 0; i < n; ++i) {
        PolygonRow row{"P" + std::to_string(i), random.Between(0, 5) == 0 ? kFace : kBone, {}};
        // The other draws give polygons with no point, one or three, the lengths for which the tip
        // rules differ.
        int points = random.Between(0, 3) == 0 ? random.Between(0, 3) : 2;  // mostly two points
        for (int p = 0; p < points; ++p) row.points.push_back(random.Between(0, 6));
        polygons.push_back(row);
    }
    return polygons;
}

TEST_F(Hierarchy, BuildAgreesWithModelOnRandomMeshes) {
    for (unsigned seed = 1; seed <= 600; ++seed) {
        // A generator of its own for each seed, so the seed named in a failure is enough to make
        // that mesh again.
        test_support::SeededRandom random(seed);
        std::vector<PolygonRow> polygons = RandomMesh(random);
        LabelledHost host(polygons);
        BareTree bare;
        TreeRebuild(&bare.tree, host.run.Begin());
        ASSERT_EQ(Shape(&bare.tree, host.labels), ModelShape(polygons)) << "seed " << seed;
    }
}

}  // namespace
}  // namespace plugin_test
