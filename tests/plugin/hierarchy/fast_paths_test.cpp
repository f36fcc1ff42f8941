// The build in one polygon scan and the free-point pass in a polygon scan and a point scan: the
// host calls they make, the nested scans they fall back to when their memory cannot be had,
// chains and rings far deeper than a walk up the parents could follow in time, and a host that
// hands out point id 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "plugin/hierarchy/free_points.h"
#include "tests/plugin/plugin_fixture.h"

namespace plugin_test {
namespace {

constexpr TagType kBone = TagMake("BONE");
constexpr TagType kFace = TagMake("FACE");

using FastPaths = PluginTest;

// A chain A(B(C)), an Ostrod D starting where the face is, and a face; point 6 is free.
modeler::Mesh ChainAndFace() {
    return MeshOf({{kBone, {0, 1}}, {kBone, {1, 2}}, {kFace, {2, 4, 5}}, {kBone, {2, 3}}, {kBone, {4, 3}}},
                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
}
Labels ChainLabels(const HostRun& host) {
    const std::vector<PolygonId> ids = host.PolygonIds();
    return {{ids[0], "A"}, {ids[1], "B"}, {ids[3], "C"}, {ids[4], "D"}};
}

TEST_F(FastPaths, BuildMakesOnePolygonScan) {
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
TEST_F(FastPaths, BuildWithoutItsIndexTakesTheNestedScans) {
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

TEST_F(FastPaths, NestedScanBuildIsTheSameHierarchy) {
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

TEST_F(FastPaths, DeepChainsAndRingsInEitherScanOrder) {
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

// ---- the free-point pass ---------------------------------------------------------------------

// The mesh's points by their position's x, in scan order.
std::vector<int> Remaining(const HostRun& host) {
    std::vector<int> xs;
    for (const modeler::Point& point : host.host.GetMesh().Points()) xs.push_back(int(point.position.x));
    return xs;
}

TEST_F(FastPaths, FreePointPassMakesOnePolygonScanAndOnePointScan) {
    HostRun host(ChainAndFace());
    MeshEdit* edit = host.Begin();
    FreePointsRemove(edit);
    EXPECT_EQ(host.Count(modeler::HostOp::ScanPolygons), 1);
    EXPECT_EQ(host.Count(modeler::HostOp::ScanPoints), 1);
    EXPECT_EQ(host.Count(modeler::HostOp::RemovePoint), 1);
    edit->endEdit(edit->state, 0, 0);
    EXPECT_EQ(Remaining(host), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "point 6 is gone, every used one stays";
}

TEST_F(FastPaths, FreePointPassWithoutItsMemoryScansPerPoint) {
    HostRun host(ChainAndFace());
    MeshEdit* edit = host.Begin();
    kx::SetFailAt(1);
    FreePointsRemove(edit);
    EXPECT_TRUE(kx::FailureRaised());
    EXPECT_EQ(host.Count(modeler::HostOp::ScanPolygons), 1 + 7)
        << "the gathering scan cut short at its first block, then one per point";
    EXPECT_EQ(host.Count(modeler::HostOp::ScanPoints), 1);
    edit->endEdit(edit->state, 0, 0);
    EXPECT_EQ(Remaining(host), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// ---- a host that hands out point id 0 ---------------------------------------------------------

// A mesh edit of the test's own, whose points have the ids the test gives them, 0 among them (the
// stand-in host never hands out 0). Scans and removals are all the build and the free-point pass
// use; the edit records what is removed.
class OwnIdsEdit {
public:
    struct Polygon {
        TagType type;
        std::vector<PointId> points;
    };
    OwnIdsEdit(std::vector<PointId> points, std::vector<Polygon> polygons) : polygons_(std::move(polygons)) {
        for (PointId id : points) points_.push_back(PointInfo{id, {}, Vec3{double(id), 0, 0}});
        for (std::size_t i = 0; i < polygons_.size(); ++i) {
            PolygonInfo info{};
            info.id = PolygonId(i + 1);
            info.pointCount = std::int32_t(polygons_[i].points.size());
            info.points = polygons_[i].points.data();
            info.type = polygons_[i].type;
            infos_.push_back(info);
        }
        edit_.state = reinterpret_cast<EditState>(this);
        edit_.scanPoints = ScanPoints;
        edit_.scanPolygons = ScanPolygons;
        edit_.removePoint = RemovePoint;
    }
    OwnIdsEdit(const OwnIdsEdit&) = delete;
    OwnIdsEdit& operator=(const OwnIdsEdit&) = delete;

    MeshEdit* Edit() { return &edit_; }
    const std::vector<PointId>& Removed() const { return removed_; }

private:
    static OwnIdsEdit& Of(EditState state) { return *reinterpret_cast<OwnIdsEdit*>(state); }
    static std::int32_t HOST_CALL ScanPoints(EditState state, PointScanFn fn, void* data, std::int32_t) {
        for (const PointInfo& point : Of(state).points_)
            if (std::int32_t answer = fn(data, &point)) return answer;
        return 0;
    }
    static std::int32_t HOST_CALL ScanPolygons(EditState state, PolygonScanFn fn, void* data, std::int32_t) {
        for (const PolygonInfo& polygon : Of(state).infos_)
            if (std::int32_t answer = fn(data, &polygon)) return answer;
        return 0;
    }
    static void HOST_CALL RemovePoint(EditState state, PointId id) { Of(state).removed_.push_back(id); }

    std::vector<PointInfo> points_;
    std::vector<Polygon> polygons_;
    std::vector<PolygonInfo> infos_;
    std::vector<PointId> removed_;
    MeshEdit edit_{};
};

// Polygon i of an OwnIdsEdit has the id i + 1.
const Labels kOwnIdsLabels = {{1, "B"}, {2, "A"}, {3, "C"}, {5, "E"}};

// B and C start at point 0, A's tip; a face uses 0 too; E starts where the face ends.
std::vector<OwnIdsEdit::Polygon> ZeroAsTipAndStart() {
    return {{kBone, {0, 12}}, {kBone, {11, 0}}, {kBone, {0, 13}}, {kFace, {0, 14}}, {kBone, {14, 15}}};
}

TEST_F(FastPaths, PointIdZeroLinksInEveryBuild) {
    for (bool byScans : {false, true}) {
        SCOPED_TRACE(byScans ? "the nested scans" : "the one-scan build");
        OwnIdsEdit own({0, 11, 12, 13, 14, 15}, ZeroAsTipAndStart());
        BareTree bare;
        ASSERT_EQ(byScans ? TreeRebuildByScans(&bare.tree, own.Edit()) : TreeRebuild(&bare.tree, own.Edit()), 1);
        EXPECT_EQ(Shape(&bare.tree, kOwnIdsLabels), "A(B C) E");
    }
}

TEST_F(FastPaths, PointIdZeroIsRemovedOnlyWhenFree) {
    struct Case {
        const char* name;
        std::vector<PointId> points;
        std::vector<OwnIdsEdit::Polygon> polygons;
        std::vector<PointId> removed;
    };
    const Case cases[] = {
        {"0 used, 9 free", {9, 0, 11, 12, 13, 14, 15}, ZeroAsTipAndStart(), {9}},
        {"0 used, visited after the points named after it", {12, 11, 0}, {{kBone, {0, 11}}, {kBone, {11, 12}}}, {}},
        {"0 free", {11, 0, 12}, {{kBone, {11, 12}}}, {0}},
        {"0 free, visited last", {12, 11, 0}, {{kBone, {11, 12}}}, {0}},
        {"0 alone and free", {0}, {}, {0}},
    };
    for (const Case& c : cases) {
        for (bool byScans : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byScans ? ", a scan per point" : ", two scans"));
            OwnIdsEdit own(c.points, c.polygons);
            if (byScans) FreePointsRemoveByScans(own.Edit());
            else FreePointsRemove(own.Edit());
            EXPECT_EQ(own.Removed(), c.removed);
        }
    }
}

}  // namespace
}  // namespace plugin_test
