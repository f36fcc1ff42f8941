// The node tree of an imported scene laid out flat: every node once, in depth-first file order,
// with its parent and its world transform, walked without recursion so that a file of any depth
// is read.
#pragma once

#include <cstddef>
#include <vector>

#include <assimp/scene.h>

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
Vec3 Origin(const Affine& transform);

struct SceneNodes {
    std::vector<const aiNode*> nodes;  // the root first
    std::vector<int> parent;           // index into nodes; -1 for the root
    std::vector<Affine> world;
};

// Throws ImportRefused when the tree is malformed (a missing child, a node reached twice) or holds
// more than kMaxSceneNodes nodes.
SceneNodes FlattenNodes(const aiScene& scene);

constexpr std::size_t kMaxSceneNodes = 4'000'000;

}  // namespace importer
