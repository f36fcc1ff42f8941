// The build in one polygon scan (the parent index): the host calls it makes, the nested scans it
// falls back to when its memory cannot be had, chains and rings far deeper than a walk up the
// parents could follow in time, and a host that hands out point id 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/plugin/hierarchy/scan_meshes.h"
#include "tests/plugin/plugin_fixture.h"

namespace plugin_test {
namespace {

using ParentIndex = PluginTest;

TEST_F(ParentIndex, BuildMakesOnePolygonScan) {
    HostRun host(ChainAndFace());
    BareTree bare;
    TreeRebuild(&bare.tree, host.Begin());
    EXPECT_EQ(Shape(&bare.tree, ChainLabels(host)), "A(B(C)) D");
    EXPECT_EQ(host.Count(modeler::HostOp::ScanPolygons), 1);
    EXPECT_EQ(host.log.size(), 2u) << "beginEdit and the one scan";
    bare.tree.edit->endEdit(bare.tree.edit->state, 0, 0);
}

// The build's failable operations: A's node, the records' first block, the nodes of B, C and D,
// then the table of tips.
TEST_F(ParentIndex, BuildWithoutItsIndexTakesTheNestedScans) {
    struct Lost {
        const char* what;
        long failAt;
    };
    for (const Lost& lost : {Lost{"the records", 2}, Lost{"the table of tips", 6}}) {
        SCOPED_TRACE(lost.what);
        kx::Reset();
        HostRun host(ChainAndFace());
        BareTree bare;
        kx::SetFailAt(lost.failAt);
        TreeRebuild(&bare.tree, host.Begin());
        EXPECT_TRUE(kx::FailureRaised());
        EXPECT_EQ(Shape(&bare.tree, ChainLabels(host)), "A(B(C)) D");
        EXPECT_EQ(host.Count(modeler::HostOp::ScanPolygons), 2 + 4) << "pass 1, pass 2 and a search per Ostrod";
        bare.tree.edit->endEdit(bare.tree.edit->state, 0, 0);
    }
}

TEST_F(ParentIndex, NestedScanBuildIsTheSameHierarchy) {
    HostRun host(ChainAndFace());
    BareTree bare;
    TreeRebuildByScans(&bare.tree, host.Begin());
    EXPECT_EQ(Shape(&bare.tree, ChainLabels(host)), "A(B(C)) D");
    EXPECT_EQ(host.Count(modeler::HostOp::ScanPolygons), 2 + 4);
    bare.tree.edit->endEdit(bare.tree.edit->state, 0, 0);
}

// Ostrod i runs from point i to point i + 1; the last one of the ring ends at the ring's first point.
modeler::Mesh LongChainThenRing(int length, bool reversed) {
    modeler::Mesh mesh;
    std::vector<PointId> points;
    for (int i = 0; i < 2 * length + 1; ++i) points.push_back(mesh.AddPoint(Vec3{double(i), 0, 0}));
    std::vector<std::pair<int, int>> ostrods;
    for (int i = 0; i < length; ++i) ostrods.emplace_back(i, i + 1);
    for (int i = 0; i < length; ++i) ostrods.emplace_back(length + 1 + i, length + 1 + (i + 1) % length);
    if (reversed) std::reverse(ostrods.begin(), ostrods.end());
    for (const auto& [start, tip] : ostrods)
        mesh.AddPolygon(kBone, {points[std::size_t(start)], points[std::size_t(tip)]});
    return mesh;
}

TEST_F(ParentIndex, DeepChainsAndRingsInEitherScanOrder) {
    constexpr int kDepth = 100000;
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "children before parents" : "parents before children");
        kx::Reset();
        HostRun host(LongChainThenRing(kDepth, reversed));
        BareTree bare;
        TreeRebuild(&bare.tree, host.Begin());
        ASSERT_EQ(ItemChildCount(&bare.tree, nullptr), 1) << "the ring is hidden, the chain hangs from its first";
        int depth = 0;
        for (auto* node = static_cast<OstrodNode*>(ItemChildAt(&bare.tree, nullptr, 0)); node != nullptr;
             node = static_cast<OstrodNode*>(ItemChildAt(&bare.tree, node, 0))) {
            ++depth;
        }
        EXPECT_EQ(depth, kDepth);
        bare.tree.edit->endEdit(bare.tree.edit->state, 0, 0);
    }
}

TEST_F(ParentIndex, PointIdZeroLinksInEveryBuild) {
    for (bool byScans : {false, true}) {
        SCOPED_TRACE(byScans ? "the nested scans" : "the one-scan build");
        OwnIdsEdit own({0, 11, 12, 13, 14, 15}, ZeroAsTipAndStart());
        BareTree bare;
        ASSERT_EQ(byScans ? TreeRebuildByScans(&bare.tree, own.Edit()) : TreeRebuild(&bare.tree, own.Edit()), 1);
        EXPECT_EQ(Shape(&bare.tree, kOwnIdsLabels), "A(B C) E");
    }
}

}  // namespace
}  // namespace plugin_test
