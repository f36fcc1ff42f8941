// The free-point pass, in two scans or, without the memory for that, in a scan per point.
#include "plugin/hierarchy/free_points.h"

#include "plugin/hierarchy/point_table.h"
#include "plugin/hierarchy/scratch_memory.h"

namespace {

// Neighbouring polygons of a surface share points: those of the polygon before are not gathered
// again.
constexpr std::int32_t kPointsRemembered = 4;
// The points are gathered into a block first and put into the table when the scan is over, or
// when the block is full, so that the table is made at its size at once instead of growing.
constexpr std::int32_t kGatherBlock = 1 << 22;

struct UsedPoints {
    MeshEdit* edit;
    PointTable points;                    // every point a polygon uses, once the last block is in
    ScratchArray gathered;                // PointIds not yet put into points
    PointId previous[kPointsRemembered];  // the first points of the polygon before, all gathered
    std::int32_t previousCount;
};

bool WasPrevious(const UsedPoints* used, PointId point) {
    for (std::int32_t i = 0; i < used->previousCount; ++i) {
        if (used->previous[i] == point) return true;
    }
    return false;
}

bool PutGathered(UsedPoints* used) {
    const auto* points = static_cast<const PointId*>(ScratchAt(&used->gathered, 0));
    if (PointTableAddEach(&used->points, points, used->gathered.count) == 0) return false;
    used->gathered.count = 0;
    return true;
}

// Answers 1, which stops the scan, once the memory cannot be had: the per-point scans take over.
std::int32_t HOST_CALL GatherUsedPoints(void* data, const PolygonInfo* polygon) {
    auto* used = static_cast<UsedPoints*>(data);
    const std::int32_t count = polygon->pointCount;
    if (count <= 0) return 0;
    if (used->gathered.count > kGatherBlock - count && !PutGathered(used)) return 1;
    ScratchArray* gathered = &used->gathered;
    auto* room =
        static_cast<PointId*>(gathered->capacity - gathered->count >= count ? ScratchAt(gathered, gathered->count)
                                                                            : ScratchReserve(gathered, count));
    if (room == nullptr) return 1;
    std::int32_t added = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!WasPrevious(used, polygon->points[i])) room[added++] = polygon->points[i];
    }
    gathered->count += added;
    used->previousCount = count < kPointsRemembered ? count : kPointsRemembered;
    for (std::int32_t i = 0; i < used->previousCount; ++i) used->previous[i] = polygon->points[i];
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
    UsedPoints used{edit, {}, {}, {}, 0};
    PointTableInit(&used.points, 0);
    ScratchInit(&used.gathered, sizeof(PointId), kGatherBlock);
    bool gathered = edit->scanPolygons(edit->state, GatherUsedPoints, &used, kScanSelector) == 0 && PutGathered(&used);
    ScratchFree(&used.gathered);
    if (gathered) {
        edit->scanPoints(edit->state, PruneUnusedPoints, &used, kScanSelector);
    }
    PointTableFree(&used.points);
    if (!gathered) FreePointsRemoveByScans(edit);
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
