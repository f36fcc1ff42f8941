// The node tree of an imported scene laid out flat: every node once, in depth-first file order,
// with its parent and its world transform, walked without recursion so that a file of any depth
// is read.
//
// A node names its parent twice: in its parent's list of children and in its own parent link.
// Most readers keep the two alike; where they differ (a reader that lists every bone under one
// node and keeps the hierarchy in the links), the links are the tree: a node hangs below the node
// its link names, among that node's children in the order the lists met it. A link that names no
// node of the tree, or none at all, leaves the node where the lists put it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <assimp/scene.h>

#include "formats/rig/rig_frame.h"
#include "plugin/abi/mesh_edit.h"

namespace importer {

// A node's placement in the world: rows of a 3x4 matrix in doubles, so that a long chain of
// transforms loses no more than its floats already did.
struct Affine {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

Affine AffineOf(const aiMatrix4x4& matrix);
Affine Compose(const Affine& outer, const Affine& inner);  // inner first, then outer
Vec3 Apply(const Affine& transform, const aiVector3D& point);
Vec3 Apply(const Affine& transform, const Vec3& point);
Vec3 Origin(const Affine& transform);
Vec3 YAxis(const Affine& transform);  // where the transform takes the direction (0, 1, 0)
// Nullopt for a transform that flattens space (its determinant zero) or is not finite.
std::optional<Affine> Inverse(const Affine& transform);

// The rotation of a transform's axes, scale and shear taken out: the rotation nearest them (the
// polar factor), as a unit quaternion with w at least 0. Axes that mirror space (a determinant
// below zero) are taken with their X axis turned round, and say so in `mirrored`; axes that
// flatten space, or are not finite, have no rotation.
struct Rotation {
    rig::Quaternion quaternion;
    bool mirrored = false;
};
std::optional<Rotation> RotationOf(const Affine& transform);
// The same from a rotation's matrix m (its rows), which must be one: the quaternion of it.
rig::Quaternion QuaternionOf(const double m[3][3]);

struct SceneNodes {
    std::vector<const aiNode*> nodes;  // the root first
    std::vector<int> parent;           // index into nodes; -1 for the root
    std::vector<Affine> world;
    std::size_t relinked = 0;  // nodes whose parent link put them elsewhere than the lists did
};

// Throws problems::ProblemError, placed in no file, when the tree is malformed (a missing child, a
// node reached twice, parent links that go round in a loop) or holds more than kMaxSceneNodes
// nodes.
SceneNodes FlattenNodes(const aiScene& scene);

constexpr std::size_t kMaxSceneNodes = 4'000'000;

}  // namespace importer
