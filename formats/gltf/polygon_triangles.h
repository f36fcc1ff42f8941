// A polygon of three or more corners as triangles, each turning the way the polygon turns, by ear
// clipping in the plane the polygon lies closest to: right for a concave polygon too. The plane is
// the one across the largest component of the polygon's normal (Newell's sum), so that no corner
// turns the wrong way for being flattened. A polygon that is not simple, or has no area, still
// gives its n - 2 triangles: where no ear is left, the corner next in turn is clipped.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plugin/abi/mesh_edit.h"

namespace gltf {

// The triangles are appended to `triangles` as three corners' places (0 to n - 1) each, n - 2 of
// them. `scratch` keeps its room from one polygon to the next.
struct TriangulationScratch {
    std::vector<double> u, v;
    std::vector<std::uint32_t> previous, next;
    std::vector<std::uint8_t> reflex;
};
void Triangulate(std::span<const Vec3> corners, TriangulationScratch& scratch, std::vector<std::uint32_t>& triangles);

}  // namespace gltf
