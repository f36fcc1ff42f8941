// What binds each vertex to the skeleton, as glTF's JOINTS_0 and WEIGHTS_0 hold it: four joints
// and four weights a vertex.
//
// - A joint weighs a vertex by its weight map (rig_skeleton.h says which map that is); weights of
//   0 weigh nothing.
// - A vertex keeps its four largest weights, largest first, equal weights in the joints' order,
//   and they are made to sum to 1 (as 32-bit floats, to within one step of the largest); a slot
//   left over is joint 0 with weight 0. That more than four joints weigh some points is said
//   once, with how many.
// - A vertex that no joint weighs is bound wholly to the joint of the Ostrod nearest to it (the
//   least distance to the line from its start to its tip; of equally near ones, the joint first in
//   the skin's order; nearest_ostrod.h), said once with how many.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/gltf/rig_skeleton.h"
#include "standins/mesh/mesh.h"

namespace gltf {

constexpr std::uint32_t kNoVertex = ~std::uint32_t(0);
constexpr int kWeightsPerVertex = 4;

// Writes each vertex's four joints, as JointIndex (8 or 16 bits), and its four weights, as 32-bit
// floats, little-endian, into `joints` and `weights`, one vertex after another; answers what is to be
// said. vertexOfPoint: per point of the mesh, in its scan order, the vertex it is or kNoVertex;
// pointOfVertex the other way.
template <typename JointIndex>
std::vector<std::string> WeighVertices(const modeler::Mesh& mesh, const Skeleton& skeleton,
                                       std::span<const std::uint32_t> vertexOfPoint,
                                       std::span<const std::uint32_t> pointOfVertex, char* joints, char* weights);

}  // namespace gltf
