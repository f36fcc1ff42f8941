// Where each joint stands: in the bind pose, the pose the meshes were bound to the skeleton in,
// which the meshes' vertices are in, rather than the pose the file was saved in.
//
// A joint that a mesh's bone names stands in the bone's bind frame: where the mesh stands (the
// world transform of the node that shows it, or where its joints put it: scene_joints.h), times
// the inverse of the bone's offset matrix (which takes the mesh into the bone's space at binding). Where several meshes bind one joint, the first in file order
// holds; how far the others put it is kept, to be told. Every other joint (an animated node, or
// one that only the bones of meshes no node shows name) keeps its node's transform relative to the
// nearest joint above it, in that joint's frame; such a joint with none above stands where its
// node does.
#pragma once

#include <vector>

#include "formats/import/scene_joints.h"

namespace importer {

struct BindPose {
    std::vector<Affine> frames;        // per joint
    std::vector<double> disagreement;  // per joint: how far from its place another mesh binds it, at most
};

BindPose PoseJoints(const aiScene& scene, const SceneNodes& nodes, const JointTree& tree);

}  // namespace importer
