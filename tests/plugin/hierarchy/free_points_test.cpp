// The free-point pass in a polygon scan and a point scan: the host calls it makes, the scan per
// point it falls back to when its memory cannot be had, and a host that hands out point id 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/hierarchy/free_points.h"
#include "tests/plugin/hierarchy/scan_meshes.h"
#include "tests/plugin/plugin_fixture.h"

namespace plugin_test {
namespace {

using FreePoints = PluginTest;

// The mesh's points by their position's x, in scan order.
std::vector<int> Remaining(const HostRun& host) {
    std::vector<int> xs;
    for (const modeler::Point& point : host.host.GetMesh().Points()) xs.push_back(int(point.position.x));
    return xs;
}

TEST_F(FreePoints, FreePointPassMakesOnePolygonScanAndOnePointScan) {
    HostRun host(ChainAndFace());
    MeshEdit* edit = host.Begin();
    FreePointsRemove(edit);
    EXPECT_EQ(host.Count(modeler::HostOp::ScanPolygons), 1);
    EXPECT_EQ(host.Count(modeler::HostOp::ScanPoints), 1);
    EXPECT_EQ(host.Count(modeler::HostOp::RemovePoint), 1);
    edit->endEdit(edit->state, 0, 0);
    EXPECT_EQ(Remaining(host), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "point 6 is gone, every used one stays";
}

TEST_F(FreePoints, FreePointPassWithoutItsMemoryScansPerPoint) {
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

TEST_F(FreePoints, PointIdZeroIsRemovedOnlyWhenFree) {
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
