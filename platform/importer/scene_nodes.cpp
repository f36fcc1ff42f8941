/*
 * Lays the scene's node tree out as parallel lists and supplies the affine arithmetic for it.
 * FlattenNodes walks depth first with its own stack, so a deep tree does not exhaust the call
 * stack. A node's place in the lists is its index: the root is 0 with parent -1, and every parent
 * precedes its children, which lets each world transform build on one already stored.
 */
#include "platform/importer/scene_nodes.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "platform/importer/imported_model.h"

namespace importer {

// Relies on the four values of a matrix row lying side by side, from a1 on. The translation ends
// up in column 3, and the fourth row is dropped.
Affine AffineOf(const aiMatrix4x4& m) {
    Affine a;
    const ai_real* rows[3] = {&m.a1, &m.b1, &m.c1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) a.m[r][c] = static_cast<double>(rows[r][c]);
    return a;
}

// The result applies inner first, then outer. If outer doubles and shifts x by 5 and inner shifts
// x by 3, the x shift is 5 + 2 * 3 = 11.
Affine Compose(const Affine& outer, const Affine& inner) {
    Affine a;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = c == 3 ? outer.m[r][3] : 0.0;
            for (int k = 0; k < 3; ++k) sum += outer.m[r][k] * inner.m[k][c];
            a.m[r][c] = sum;
        }
    }
    return a;
}

Vec3 Apply(const Affine& t, const aiVector3D& p) {
    const double x = p.x, y = p.y, z = p.z;
    return Vec3{t.m[0][0] * x + t.m[0][1] * y + t.m[0][2] * z + t.m[0][3],
                t.m[1][0] * x + t.m[1][1] * y + t.m[1][2] * z + t.m[1][3],
                t.m[2][0] * x + t.m[2][1] * y + t.m[2][2] * z + t.m[2][3]};
}

Vec3 Origin(const Affine& t) { return Vec3{t.m[0][3], t.m[1][3], t.m[2][3]}; }

SceneNodes FlattenNodes(const aiScene& scene) {
    if (scene.mRootNode == nullptr) throw ImportRefused("the scene has no root node");
    SceneNodes flat;
    std::unordered_set<const aiNode*> seen;
    // Children are pushed last first, so that they come off the stack in file order.
    std::vector<std::pair<const aiNode*, int>> pending{{scene.mRootNode, -1}};
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        // Without this check a cycle in the tree would keep the walk going round.
        if (!seen.insert(node).second) throw ImportRefused("the node tree reaches a node twice");
        if (flat.nodes.size() == kMaxSceneNodes)
            throw ImportRefused("the scene has more than " + std::to_string(kMaxSceneNodes) + " nodes");
        const Affine local = AffineOf(node->mTransformation);
        flat.world.push_back(parent < 0 ? local : Compose(flat.world[static_cast<std::size_t>(parent)], local));
        flat.nodes.push_back(node);
        flat.parent.push_back(parent);
        const int self = static_cast<int>(flat.nodes.size()) - 1;
        if (node->mNumChildren > 0 && node->mChildren == nullptr)
            throw ImportRefused("node \"" + std::string(node->mName.C_Str()) + "\" has no list of its children");
        // The test comes before the decrement, so the unsigned counter stops properly at zero,
        // also for a node without children.
        for (unsigned i = node->mNumChildren; i-- > 0;) {
            if (node->mChildren[i] == nullptr)
                throw ImportRefused("node \"" + std::string(node->mName.C_Str()) + "\" has a missing child");
            pending.emplace_back(node->mChildren[i], self);
        }
    }
    return flat;
}

}  // namespace importer
