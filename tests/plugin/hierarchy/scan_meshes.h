// The meshes the one-scan build and the free-point pass are both tried on: a small chain beside a
// face and a free point, and a mesh edit of the test's own whose points may have the id 0.
#pragma once

#include <utility>
#include <vector>

#include "tests/plugin/plugin_fixture.h"

namespace plugin_test {

inline constexpr TagType kBone = TagMake("BONE");
inline constexpr TagType kFace = TagMake("FACE");

// A chain A(B(C)), an Ostrod D starting where the face is, and a face; point 6 is free.
inline modeler::Mesh ChainAndFace() {
    return MeshOf({{kBone, {0, 1}}, {kBone, {1, 2}}, {kFace, {2, 4, 5}}, {kBone, {2, 3}}, {kBone, {4, 3}}},
                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}});
}
inline Labels ChainLabels(const HostRun& host) {
    const std::vector<PolygonId> ids = host.PolygonIds();
    return {{ids[0], "A"}, {ids[1], "B"}, {ids[3], "C"}, {ids[4], "D"}};
}

// A mesh edit of the test's own, whose points have the ids the test gives them, 0 among them (the
// stand-in host never hands out 0). Scans and removals are all the build and the free-point pass
// use; the edit records what is removed.
class OwnIdsEdit {
public:
    struct Polygon {
        TagType type;
        std::vector<PointId> points;
    };
    OwnIdsEdit(const std::vector<PointId>& points, std::vector<Polygon> polygons) : polygons_(std::move(polygons)) {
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
inline const Labels kOwnIdsLabels = {{1, "B"}, {2, "A"}, {3, "C"}, {5, "E"}};

// B and C start at point 0, A's tip; a face uses 0 too; E starts where the face ends.
inline std::vector<OwnIdsEdit::Polygon> ZeroAsTipAndStart() {
    return {{kBone, {0, 12}}, {kBone, {11, 0}}, {kBone, {0, 13}}, {kFace, {0, 14}}, {kBone, {14, 15}}};
}

}  // namespace plugin_test
