/*
 * Works out a frame for each joint in two passes. The first goes through the bones of the meshes
 * that some node shows, sets the joints they name and marks them in `bound`. The second places the
 * unmarked joints from their parent's frame, so it has to come after the first.
 */
#include "formats/import/bind_pose.h"

#include <algorithm>
#include <cmath>

namespace importer {
namespace {

double Distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// The node's transform relative to the node above it that is `above`: the local transforms of the
// way down, composed.
Affine RelativeTo(const SceneNodes& nodes, int node, int above) {
    Affine relative = AffineOf(nodes.nodes[std::size_t(node)]->mTransformation);
    // `above` must be an ancestor of `node`, or the walk never meets it; when it is the direct
    // parent, nothing is added.
    for (int at = nodes.parent[std::size_t(node)]; at != above; at = nodes.parent[std::size_t(at)])
        relative = Compose(AffineOf(nodes.nodes[std::size_t(at)]->mTransformation), relative);
    return relative;
}

}  // namespace

BindPose PoseJoints(const aiScene& scene, const SceneNodes& nodes, const JointTree& tree) {
    const std::size_t count = tree.joints.size();
    BindPose pose{std::vector<Affine>(count), std::vector<double>(count, 0.0)};
    std::vector<char> bound(count, 0);
    for (std::size_t m = 0; m < tree.meshes.size(); ++m) {
        const MeshBones& mesh = tree.meshes[m];
        if (mesh.shownBy < 0) continue;
        const Affine& shown = PlaceOf(tree, nodes, unsigned(m), std::size_t(mesh.shownBy));
        for (std::size_t b = 0; b < mesh.boneNodes.size(); ++b) {
            if (mesh.boneNodes[b] < 0) continue;
            const std::optional<Affine> undo = Inverse(AffineOf(scene.mMeshes[m]->mBones[b]->mOffsetMatrix));
            // A bone whose offset matrix has no inverse binds nothing; another mesh may still bind
            // its joint, else the second pass places it.
            if (!undo) continue;
            const Affine frame = Compose(shown, *undo);
            const std::size_t joint = std::size_t(tree.jointOf[std::size_t(mesh.boneNodes[b])]);
            if (!bound[joint]) {
                pose.frames[joint] = frame;
                bound[joint] = 1;
                continue;
            }
            const double apart = Distance(Origin(frame), Origin(pose.frames[joint]));
            // std::max would drop a NaN here, so it counts as HUGE_VAL. With the kept origin at x
            // = 1 and later ones at 3 and 2, the distances are 2 and 1, and 2 stays.
            pose.disagreement[joint] = std::max(pose.disagreement[joint], std::isnan(apart) ? HUGE_VAL : apart);
        }
    }
    // Parents must come before their children in `tree.joints`: an unbound parent gets its frame
    // in this same loop.
    for (std::size_t j = 0; j < count; ++j) {
        if (bound[j]) continue;
        const Joint& joint = tree.joints[j];
        pose.frames[j] = joint.parent < 0
                             ? nodes.world[std::size_t(joint.node)]
                             : Compose(pose.frames[std::size_t(joint.parent)],
                                       RelativeTo(nodes, joint.node, tree.joints[std::size_t(joint.parent)].node));
    }
    return pose;
}

}  // namespace importer
