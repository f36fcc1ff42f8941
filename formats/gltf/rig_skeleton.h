// The skeleton a mesh's Ostrods make, as a glTF skin holds it: joints in a tree, each with its
// place, its bind rotation and its weight map, and the tips that end its branches.
//
// - A joint is the Ostrods that share one start point (the point, not a position: a detached
//   Ostrod starts at a point of its own) and one name, as the window shows it: the "BONE" tag, or
//   "Bone N" (N its place among the mesh's Ostrods, from 1) where there is none or it is empty.
//   Its parent is the joint at which its Ostrods' parent in the window's tree starts; a joint with
//   none is a root joint. Ostrods of fewer than two points have no tip to hang anything from and no
//   way to the tree's rules: they are left out, and said.
// - An Ostrod from which no other hangs ends its branch: its tip is an end node of its joint, named
//   after the joint with "_end". A joint whose other Ostrods lead on may have such ends too (one of
//   its branches was detached).
// - The joints are in depth-first order, a joint's children (its end nodes and child joints) in
//   the scan order of the Ostrods they come from.
// - Node names are unique in the file (the joints', the ends', the armature's and the mesh's), as
//   riggers' tools keep them, and as a reader that finds a bone's node by its name needs them: a
//   name taken already gets the
//   first free ".001", ".002"… (a name ending in such a number counts on from its stem), and
//   which names were changed is said. Bytes that are not UTF-8 become U+FFFD, and said.
// - A joint's bind rotation is the first readable "BFRM" of its Ostrods in scan order, where one
//   has it; its weight map the first map that the "BNWT" of its Ostrods names, in scan order.
//   A map named by two joints weighs the first of them in the skin's order; the others weigh
//   nothing. Each of these is said once.
// - The rig's space is the first readable "RIGS" of the Ostrods in scan order; where no Ostrod has
//   one (a model without joints), the "RIGS" of the mesh's first polygon.
//
// A closed chain of tips has no tree: FindSkeleton refuses it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/rig/rig_frame.h"
#include "standins/mesh/mesh.h"

namespace gltf {

constexpr std::size_t kNoJoint = ~std::size_t(0);

struct SkeletonJoint {
    std::string name;  // unique among the file's nodes
    PointId start = 0;
    std::size_t parent = kNoJoint;
    std::optional<rig::Quaternion> rotation;  // in the mesh's axes, of unit length
    const modeler::WeightMap* weights = nullptr;
    // What hangs from the node, in order: a child joint's index, or an end's as kEnd + index.
    std::vector<std::size_t> children;
};

// The tip of an Ostrod from which nothing hangs.
struct SkeletonEnd {
    std::string name;
    std::size_t joint = 0;
    PointId tip = 0;
};

struct Skeleton {
    static constexpr std::size_t kEnd = std::size_t(1) << (sizeof(std::size_t) * 8 - 1);
    std::vector<SkeletonJoint> joints;  // depth-first: a parent before its children
    std::vector<SkeletonEnd> ends;
    // Exported Ostrods as (start, tip, joint), for the joint a point nearest to one is bound to.
    struct Segment {
        PointId start = 0, tip = 0;
        std::size_t joint = 0;
    };
    std::vector<Segment> segments;
    std::optional<rig::RigSpace> space;
    // The names of the node the root joints hang below, and of the mesh's node: unique too.
    std::string armatureName, meshName;
    std::vector<std::string> notices;
};

// Throws problems::ProblemError, placed in no file, for a closed chain of tips.
Skeleton FindSkeleton(const modeler::Mesh& mesh);

}  // namespace gltf
