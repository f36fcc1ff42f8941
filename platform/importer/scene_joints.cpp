/*
 * Picks the nodes of a flattened scene that form its skeleton and returns them as a list linked by
 * index. FindJoints has the meshes' bones mark nodes first and turns to the animation channels
 * only when no mesh holds a bone. It then spreads the marks to the ancestors and numbers the
 * marked nodes in node order. Every pass uses the index into SceneNodes::nodes as its key and
 * relies on a parent coming before its children there.
 */
#include "platform/importer/scene_joints.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/importer/imported_model.h"

namespace importer {
namespace {

// What the file says about a node: named as a joint, and whether weighted.
struct Named {
    // Both lists run parallel to SceneNodes::nodes, with 1 for a marked node.
    std::vector<char> joint;
    std::vector<char> weighted;
    // True once a mesh has a bone, even one whose name no node bears, so such a scene does not
    // fall back on its animations.
    bool any = false;
};

// emplace leaves an existing entry alone, so of several nodes with one name the lowest index
// stays.
std::unordered_map<std::string, int> FirstNodeByName(const SceneNodes& nodes) {
    std::unordered_map<std::string, int> byName;
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) byName.emplace(nodes.nodes[i]->mName.C_Str(), int(i));
    return byName;
}

template <typename Each>
void ForEachMesh(const aiScene& scene, Each each) {
    if (scene.mNumMeshes > 0 && scene.mMeshes == nullptr) throw ImportRefused("the scene has no list of its meshes");
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        if (scene.mMeshes[m] == nullptr) throw ImportRefused("mesh " + std::to_string(m) + " is missing");
        each(*scene.mMeshes[m], m);
    }
}

void NameByBones(const aiScene& scene, const std::unordered_map<std::string, int>& byName, Named& named) {
    ForEachMesh(scene, [&](const aiMesh& mesh, unsigned m) {
        if (mesh.mNumBones > 0 && mesh.mBones == nullptr)
            throw ImportRefused("mesh " + std::to_string(m) + " has no list of its bones");
        for (unsigned b = 0; b < mesh.mNumBones; ++b) {
            const aiBone* bone = mesh.mBones[b];
            if (bone == nullptr) throw ImportRefused("mesh " + std::to_string(m) + " has a missing bone");
            named.any = true;
            const auto found = byName.find(bone->mName.C_Str());
            if (found == byName.end()) continue;
            named.joint[std::size_t(found->second)] = 1;
            if (bone->mNumWeights > 0) named.weighted[std::size_t(found->second)] = 1;
        }
    });
}

void NameByAnimation(const aiScene& scene, const SceneNodes& nodes, const std::unordered_map<std::string, int>& byName,
                     Named& named) {
    if (scene.mNumAnimations > 0 && scene.mAnimations == nullptr)
        throw ImportRefused("the scene has no list of its animations");
    // Filled completely before any end site is looked for, since that test needs the final answer
    // for both a node and its parent.
    std::vector<char> animated(nodes.nodes.size(), 0);
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        const aiAnimation* animation = scene.mAnimations[a];
        if (animation == nullptr || (animation->mNumChannels > 0 && animation->mChannels == nullptr))
            throw ImportRefused("animation " + std::to_string(a) + " is missing or has no list of its channels");
        for (unsigned c = 0; c < animation->mNumChannels; ++c) {
            if (animation->mChannels[c] == nullptr)
                throw ImportRefused("animation " + std::to_string(a) + " has a missing channel");
            const auto found = byName.find(animation->mChannels[c]->mNodeName.C_Str());
            if (found != byName.end()) animated[std::size_t(found->second)] = 1;
        }
    }
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        const int parent = nodes.parent[i];
        const aiNode& node = *nodes.nodes[i];
        // With a channel for "Hand" and none for its only child, a leaf without meshes, the child
        // is marked too. A child that shows a mesh is not.
        const bool endSite = parent >= 0 && animated[std::size_t(parent)] && !animated[i] && node.mNumChildren == 0 &&
                             node.mNumMeshes == 0;
        if (animated[i] || endSite) named.joint[i] = 1;
    }
}

}  // namespace

std::vector<Joint> FindJoints(const aiScene& scene, const SceneNodes& nodes) {
    const std::size_t count = nodes.nodes.size();
    const std::unordered_map<std::string, int> byName = FirstNodeByName(nodes);
    Named named{std::vector<char>(count, 0), std::vector<char>(count, 0)};
    NameByBones(scene, byName, named);
    if (!named.any) NameByAnimation(scene, nodes, byName, named);

    // A copy, so that the loop below still starts from the named nodes alone while the marks
    // spread. If only node 3 is named and the parents run 3, 2, 1, 0, it marks 2 and 1.
    std::vector<char> isJoint = named.joint;
    for (std::size_t i = 0; i < count; ++i) {
        if (!named.joint[i]) continue;
        // Up to the root, which stays out; a chain already marked was walked before.
        for (int up = nodes.parent[i]; up > 0 && !isJoint[std::size_t(up)]; up = nodes.parent[std::size_t(up)])
            isJoint[std::size_t(up)] = 1;
    }
    std::vector<Joint> joints;
    std::vector<int> jointOf(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        if (!isJoint[i]) continue;
        const int parentNode = nodes.parent[i];
        // The parent's entry is already filled, as its node has the lower index. It is -1 only
        // under an unmarked root, because the walk above marked every other ancestor.
        const int parent = parentNode >= 0 ? jointOf[std::size_t(parentNode)] : -1;
        jointOf[i] = int(joints.size());
        joints.push_back(Joint{int(i), parent, named.weighted[i] != 0, false});
        if (parent >= 0) joints[std::size_t(parent)].hasChild = true;
    }
    return joints;
}

}  // namespace importer
