// The free-point pass: after a move that may have left a point unused, every point that no polygon
// uses is removed, through the edit begun after the move.
#pragma once

#include "plugin/abi/mesh_edit.h"

// One polygon scan gathers every point a polygon uses, then one point scan removes the others.
// When the memory for the gathered points cannot be had, the per-point scans do it instead.
void FreePointsRemove(MeshEdit* edit);
// The same by a polygon scan for every point: the measure the two-scan pass is held to.
void FreePointsRemoveByScans(MeshEdit* edit);
