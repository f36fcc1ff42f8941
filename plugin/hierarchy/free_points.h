// The free-point pass: after a move that may have left a point unused, every point that no polygon
// uses is removed, through the edit begun after the move.
#pragma once

#include <cstdint>

#include "plugin/abi/host_call.h"
#include "plugin/abi/mesh_edit.h"

// One polygon scan gathers every point a polygon uses, then one point scan removes the others.
// When the memory for the gathered points cannot be had, the per-point scans do it instead.
void FreePointsRemove(MeshEdit* edit);
// The same by a polygon scan for every point: the measure the two-scan pass is held to.
void FreePointsRemoveByScans(MeshEdit* edit);

// Point-scan callback of the per-point pass: data is the MeshEdit scanned; removes the point when
// no polygon uses it. Always 0, so the scan visits every point.
std::int32_t HOST_CALL PruneFreePoints(void* data, const PointInfo* point);
// Polygon-scan callback: data is the PointId sought, by value. The polygon's id when its point list
// holds that point, else 0.
std::int32_t HOST_CALL PolygonUsesPoint(void* data, const PolygonInfo* polygon);
