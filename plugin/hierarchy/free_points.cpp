// The free-point pass, in two scans or, without the memory for that, in a scan per point.
#include "plugin/hierarchy/free_points.h"

#include "plugin/hierarchy/point_table.h"

namespace {

struct UsedPoints {
    MeshEdit* edit;
    PointTable points;  // every point a polygon uses; the values mean nothing
};

// Answers 1, which stops the scan, once the table is lost: the per-point scans take over.
std::int32_t HOST_CALL GatherUsedPoints(void* data, const PolygonInfo* polygon) {
    auto* used = static_cast<UsedPoints*>(data);
    for (std::int32_t i = 0; i < polygon->pointCount; ++i) {
        if (PointTableAdd(&used->points, polygon->points[i], 0) == 0) return 1;
    }
    return 0;
}

// The edit reads the mesh as it stood when it began, so removing points does not change what
// the polygons use: the table gathered first stays right for the whole point scan.
std::int32_t HOST_CALL PruneUnusedPoints(void* data, const PointInfo* point) {
    auto* used = static_cast<UsedPoints*>(data);
    if (PointTableFind(&used->points, point->id) < 0) used->edit->removePoint(used->edit->state, point->id);
    return 0;
}

}  // namespace

void FreePointsRemove(MeshEdit* edit) {
    UsedPoints used{edit, {}};
    PointTableInit(&used.points);
    edit->scanPolygons(edit->state, GatherUsedPoints, &used, kScanSelector);
    if (used.points.lost == 0) {
        edit->scanPoints(edit->state, PruneUnusedPoints, &used, kScanSelector);
        PointTableFree(&used.points);
    } else {
        FreePointsRemoveByScans(edit);
    }
}

void FreePointsRemoveByScans(MeshEdit* edit) { edit->scanPoints(edit->state, PruneFreePoints, edit, kScanSelector); }

std::int32_t HOST_CALL PruneFreePoints(void* data, const PointInfo* point) {
    auto* edit = static_cast<MeshEdit*>(data);
    PointId id = point->id;
    if (edit->scanPolygons(edit->state, PolygonUsesPoint, WordOfPoint(id), kScanSelector) == 0) {
        edit->removePoint(edit->state, id);
    }
    return 0;
}

std::int32_t HOST_CALL PolygonUsesPoint(void* data, const PolygonInfo* polygon) {
    PointId sought = PointOfWord(data);
    for (std::int32_t i = 0; i < polygon->pointCount; ++i) {
        if (polygon->points[i] == sought) return static_cast<std::int32_t>(polygon->id);
    }
    return 0;
}
