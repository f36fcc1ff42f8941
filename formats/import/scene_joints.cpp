/*
 * Marks the nodes that serve as joints and links them into a tree. FindJoints first records which
 * node shows each mesh; BoneResolver then turns bones, or without bones animation channels, into a
 * flag per node, and LinkJoints builds the tree from those flags. All of it goes by a node's index
 * in SceneNodes and relies on a parent coming before its children there. The passes share the
 * JointTree's mesh records, so placing meshes by their joints has to wait until the bones are
 * resolved. Broken lists throw, while a bone that finds no node ends up in a notice.
 */
#include "formats/import/scene_joints.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"

namespace importer {
namespace {

constexpr std::size_t kNamesListed = 8;
constexpr std::size_t kNameBytesShown = 40;
// How close a node's frame must be to a bone's bind frame to be taken for the bone's node, as a
// part of the frame's own size.
constexpr double kFrameTolerance = 1e-4;

using NodesByName = std::unordered_map<std::string_view, std::vector<int>>;

// The nodes of each name, in file order. The names stay the scene's, which outlives the map.
NodesByName NodesOfEachName(const SceneNodes& nodes) {
    NodesByName byName;
    byName.reserve(nodes.nodes.size());
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        const aiString& name = nodes.nodes[i]->mName;
        // Nodes without a name share the empty key. Resolve keeps bones without a name away from
        // it, since it would match any such node.
        byName[std::string_view(name.data, name.length)].push_back(int(i));
    }
    return byName;
}

std::string_view NameOf(const aiString& name) { return std::string_view(name.data, name.length); }

// Throws at the first missing mesh, so code running after a full pass may index mMeshes without
// checking again.
template <typename Each>
void ForEachMesh(const aiScene& scene, Each each) {
    if (scene.mNumMeshes > 0 && scene.mMeshes == nullptr)
        throw problems::ProblemError("the scene has no list of its meshes");
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        if (scene.mMeshes[m] == nullptr) throw problems::ProblemError("mesh " + std::to_string(m) + " is missing");
        each(*scene.mMeshes[m], m);
    }
}

// The first node that shows each mesh, in file order.
std::vector<MeshBones> MeshPlaces(const aiScene& scene, const SceneNodes& nodes) {
    std::vector<MeshBones> meshes(scene.mNumMeshes);
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        const aiNode& node = *nodes.nodes[i];
        if (node.mNumMeshes > 0 && node.mMeshes == nullptr)
            throw problems::ProblemError("node \"" + std::string(node.mName.C_Str()) + "\" has no list of its meshes");
        // An index past the scene's meshes is passed over. If nodes 2 and 5 both show mesh 0,
        // shownBy stays 2.
        for (unsigned m = 0; m < node.mNumMeshes; ++m)
            if (node.mMeshes[m] < meshes.size() && meshes[node.mMeshes[m]].shownBy < 0)
                meshes[node.mMeshes[m]].shownBy = int(i);
    }
    return meshes;
}

// Distances are only compared with one another, so the root is not taken.
double SquaredDistance(const Vec3& a, const Vec3& b) {
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Whether the node's world frame is the bind frame, each entry within the tolerance of the frame's
// largest entry of its kind (axes, translation).
bool SameFrame(const Affine& a, const Affine& b) {
    // The sizes come from b alone, the bind frame, so the order of the arguments matters.
    double axes = 0, shift = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) axes = std::max(axes, std::fabs(b.m[r][c]));
        shift = std::max(shift, std::fabs(b.m[r][3]));
    }
    // Written as "not within" so that a NaN entry counts as a difference. With a largest axis
    // entry of 100, an entry may be off by 0.01.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) <= kFrameTolerance * axes)) return false;
        // The 1 keeps a leeway of 0.0001 for a bone at the origin, where shift is 0; at a shift of
        // 99 it is 0.01.
        if (!(std::fabs(a.m[r][3] - b.m[r][3]) <= kFrameTolerance * (1 + shift))) return false;
    }
    return true;
}

// Resolves every mesh's bones to nodes, and marks the joints they make.
class BoneResolver {
public:
    BoneResolver(const aiScene& scene, const SceneNodes& nodes, JointTree& tree)
        : scene_(scene),
          nodes_(nodes),
          tree_(tree),
          byName_(NodesOfEachName(nodes)),
          depth_(nodes.nodes.size(), 0),
          takenBy_(nodes.nodes.size(), -1),
          joint_(nodes.nodes.size(), 0) {
        // The root keeps depth 0. A parent's depth is already final here because parents have the
        // lower index.
        for (std::size_t i = 1; i < nodes.nodes.size(); ++i) depth_[i] = depth_[std::size_t(nodes.parent[i])] + 1;
    }

    // False when no mesh has bones.
    bool Resolve() {
        bool any = false;
        // Bones without a name wait until the named bones of all meshes are resolved. ByBindFrame
        // passes over nodes that are joints, so going earlier it could claim a node that a later
        // bone names.
        std::vector<std::pair<unsigned, unsigned>> unnamed;
        ForEachMesh(scene_, [&](const aiMesh& mesh, unsigned m) {
            if (mesh.mNumBones > 0 && mesh.mBones == nullptr)
                throw problems::ProblemError("mesh " + std::to_string(m) + " has no list of its bones");
            MeshBones& place = tree_.meshes[m];
            place.boneNodes.assign(mesh.mNumBones, -1);
            for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                const aiBone* bone = mesh.mBones[b];
                if (bone == nullptr) throw problems::ProblemError("mesh " + std::to_string(m) + " has a missing bone");
                // Set even if the bone then finds no node: a scene with bones does not fall back
                // on its animations.
                any = true;
                if (bone->mName.length == 0) {
                    unnamed.emplace_back(m, b);
                    continue;
                }
                Take(m, b, Named(*bone, m));
            }
        });
        for (const auto& [m, b] : unnamed) Take(m, b, ByBindFrame(*scene_.mMeshes[m]->mBones[b], m));
        return any;
    }

    // Marks the nodes an animation moves: its k-th channel of a name the k-th node of that name.
    void Animated() {
        if (scene_.mNumAnimations > 0 && scene_.mAnimations == nullptr)
            throw problems::ProblemError("the scene has no list of its animations");
        for (unsigned a = 0; a < scene_.mNumAnimations; ++a) {
            const aiAnimation* animation = scene_.mAnimations[a];
            if (animation == nullptr || (animation->mNumChannels > 0 && animation->mChannels == nullptr))
                throw problems::ProblemError("animation " + std::to_string(a) +
                                             " is missing or has no list of its channels");
            // Counted afresh for each animation, so that the first channel of a name means the
            // same node in each of them.
            std::unordered_map<std::string_view, std::size_t> met;
            for (unsigned c = 0; c < animation->mNumChannels; ++c) {
                if (animation->mChannels[c] == nullptr)
                    throw problems::ProblemError("animation " + std::to_string(a) + " has a missing channel");
                const auto found = byName_.find(NameOf(animation->mChannels[c]->mNodeName));
                if (found == byName_.end()) continue;
                // With two nodes of a name, channels 0 and 1 mark one each, and a third channel, k
                // = 2, marks nothing.
                const std::size_t k = met[found->first]++;
                if (k < found->second.size()) joint_[std::size_t(found->second[k])] = 1;
            }
        }
    }

    // Each mesh with bones placed by its first joint in file order whose offset can be undone.
    void PlaceByJoints() {
        ForEachMesh(scene_, [&](const aiMesh& mesh, unsigned m) {
            MeshBones& place = tree_.meshes[m];
            int first = -1;
            for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                const int node = place.boneNodes[b];
                // `first` is a bone's index, but what is compared is the nodes: bones on nodes 7,
                // 3 and 5 yield the second bone. Bones left out have node -1 and are passed over.
                if (node < 0 || (first >= 0 && node >= place.boneNodes[std::size_t(first)])) continue;
                // Only whether an inverse exists matters here; the placing below uses the offset
                // itself. When node 3's offset has none, the bone on node 5 places the mesh.
                if (Inverse(AffineOf(mesh.mBones[b]->mOffsetMatrix))) first = int(b);
            }
            // With no such bone `placed` stays empty, and PlaceOf falls back on the node showing
            // the mesh.
            if (first >= 0)
                place.placed = Compose(nodes_.world[std::size_t(place.boneNodes[std::size_t(first)])],
                                       AffineOf(mesh.mBones[first]->mOffsetMatrix));
        });
    }

    const std::vector<char>& Joints() const { return joint_; }
    const std::vector<std::string>& LeftOut() const { return leftOut_; }
    std::size_t UnnamedLeftOut() const { return unnamedLeftOut_; }

private:
    // Records the outcome for one bone, node -1 meaning none was found. The marks it leaves steer
    // the choice for later bones, so each bone must be taken before the next is resolved.
    void Take(unsigned m, unsigned b, int node) {
        const aiBone& bone = *scene_.mMeshes[m]->mBones[b];
        tree_.meshes[m].boneNodes[b] = node;
        if (node < 0) {
            const std::string name = bone.mName.C_Str();
            if (name.empty()) ++unnamedLeftOut_;
            else if (std::find(leftOut_.begin(), leftOut_.end(), name) == leftOut_.end()) leftOut_.push_back(name);
            return;
        }
        // Remembering one mesh is enough: named bones are resolved mesh by mesh, and each asks
        // only about its own mesh.
        takenBy_[std::size_t(node)] = int(m);
        joint_[std::size_t(node)] = 1;
    }

    // The bone's frame in the bind pose, where its mesh is shown and its offset can be undone.
    std::optional<Affine> BindFrame(const aiBone& bone, unsigned m) const {
        const int shownBy = tree_.meshes[m].shownBy;
        const std::optional<Affine> undo = Inverse(AffineOf(bone.mOffsetMatrix));
        if (shownBy < 0 || !undo) return std::nullopt;
        // No mesh is placed by its joints while bones are being resolved, so PlaceOf gives the
        // showing node's world frame here.
        return Compose(PlaceOf(tree_, nodes_, m, std::size_t(shownBy)), *undo);
    }

    // The depth of the deepest node at or above both. The deeper one climbs until they are level,
    // then both climb until they meet, at the root at the latest. From depths 4 and 2, the first
    // climbs two steps before they move together.
    int CommonDepth(int a, int b) const {
        while (depth_[std::size_t(a)] > depth_[std::size_t(b)]) a = nodes_.parent[std::size_t(a)];
        while (depth_[std::size_t(b)] > depth_[std::size_t(a)]) b = nodes_.parent[std::size_t(b)];
        while (a != b) {
            a = nodes_.parent[std::size_t(a)];
            b = nodes_.parent[std::size_t(b)];
        }
        return depth_[std::size_t(a)];
    }

    // Gives -1 only when no node has the name. A sole candidate is taken at once, even if another
    // bone of the mesh has it.
    int Named(const aiBone& bone, unsigned m) const {
        const auto found = byName_.find(NameOf(bone.mName));
        if (found == byName_.end()) return -1;
        const std::vector<int>& candidates = found->second;
        if (candidates.size() == 1) return candidates[0];
        // A mesh that no node shows is measured from the root. Every candidate then has common
        // depth 0 and, with no bind frame, distance 0, so the first in file order wins.
        const int place = std::max(tree_.meshes[m].shownBy, 0);
        const std::optional<Affine> bind = BindFrame(bone, m);
        // The second round allows nodes this mesh has already taken: where three of its bones
        // share a name that two nodes have, the third still gets a node.
        for (const bool fresh : {true, false}) {
            int best = -1, bestDepth = -1;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (const int candidate : candidates) {
                if (fresh && takenBy_[std::size_t(candidate)] == int(m)) continue;
                const int depth = CommonDepth(candidate, place);
                const double distance =
                    bind ? SquaredDistance(Origin(nodes_.world[std::size_t(candidate)]), Origin(*bind)) : 0.0;
                // Depth goes before distance: a candidate sharing an ancestor at depth 3 beats one
                // at depth 2, however near that one is. The strict comparison keeps the earlier of
                // two equals.
                if (depth > bestDepth || (depth == bestDepth && distance < bestDistance)) {
                    best = candidate;
                    bestDepth = depth;
                    bestDistance = distance;
                }
            }
            if (best >= 0) return best;
        }
        return -1;
    }

    // The one node, no joint yet and showing no mesh, whose world frame is the bone's bind frame.
    int ByBindFrame(const aiBone& bone, unsigned m) const {
        const std::optional<Affine> bind = BindFrame(bone, m);
        if (!bind) return -1;
        int match = -1;
        // Starts past the root, which is thus not matched by frame.
        for (std::size_t i = 1; i < nodes_.nodes.size(); ++i) {
            if (joint_[i] || nodes_.nodes[i]->mNumMeshes > 0 || !SameFrame(nodes_.world[i], *bind)) continue;
            // Two nodes standing in the same frame cannot be told apart, so neither is taken.
            if (match >= 0) return -1;
            match = int(i);
        }
        return match;
    }

    // The scene, nodes and tree are borrowed and must outlive the resolver; the keys of byName_
    // also point into the scene's names.
    const aiScene& scene_;
    const SceneNodes& nodes_;
    JointTree& tree_;
    const NodesByName byName_;
    std::vector<int> depth_;
    std::vector<int> takenBy_;  // the last mesh whose bone took the node, -1 for none
    // Per node, 1 once a bone or a channel has made it a joint.
    std::vector<char> joint_;
    std::vector<std::string> leftOut_;  // names of bones that name no node
    std::size_t unnamedLeftOut_ = 0;
};

// The joints in file order, each below the nearest joint above it, and their ends.
void LinkJoints(const SceneNodes& nodes, const std::vector<char>& isJoint, JointTree& tree) {
    const std::size_t count = nodes.nodes.size();
    tree.jointOf.assign(count, -1);
    std::vector<int> nearest(count, -1);  // the nearest joint at or above each node
    // A plain node passes on what its parent has: with joint 1, plain child 2 and joint 3 below
    // that, node 3 hangs from node 1's joint.
    for (std::size_t i = 0; i < count; ++i) {
        const int parent = nodes.parent[i];
        const int above = parent >= 0 ? nearest[std::size_t(parent)] : -1;
        nearest[i] = above;
        if (!isJoint[i]) continue;
        const int joint = int(tree.joints.size());
        tree.joints.push_back(Joint{int(i), above, 0, {}});
        if (above >= 0) ++tree.joints[std::size_t(above)].children;
        // From here on, nodes below this one find this joint and not the one above it.
        tree.jointOf[i] = nearest[i] = joint;
    }
    for (std::size_t i = 1; i < count; ++i) {
        // Asks jointOf and not `nearest`, since an end must be a direct child of its joint; a leaf
        // below a plain node is no end.
        const int owner = tree.jointOf[std::size_t(nodes.parent[i])];
        const aiNode& node = *nodes.nodes[i];
        if (owner < 0 || isJoint[i] || node.mNumChildren > 0 || node.mNumMeshes > 0) continue;
        tree.joints[std::size_t(owner)].ends.push_back(int(i));
    }
}

std::vector<std::string> RepeatedNames(const SceneNodes& nodes, const std::vector<Joint>& joints) {
    std::unordered_map<std::string_view, int> uses;
    std::vector<std::string> repeated;
    for (const Joint& joint : joints) {
        const std::string_view name = NameOf(nodes.nodes[std::size_t(joint.node)]->mName);
        // Listing a name at exactly its second use puts it in once, even if four joints share it.
        if (++uses[name] == 2) repeated.emplace_back(name);
    }
    return repeated;
}

// A name cut to its first bytes, never inside a UTF-8 character.
std::string Shown(const std::string& name) {
    if (name.size() <= kNameBytesShown) return text::QuotedText(name);
    // The ellipsis stands after the quoted text, so it does not read as part of the name.
    return text::QuotedText(CutToBytes(name, kNameBytesShown)) + "…";
}

}  // namespace

std::string_view CutToBytes(std::string_view name, std::size_t most) {
    if (name.size() <= most) return name;
    // name[end] is the first byte dropped. While it is a continuation byte, the cut lies inside a
    // character and moves back to that character's start. "aé" is the bytes 61 C3 A9: with `most`
    // 2 the cut moves from 2 to 1, leaving "a".
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

std::string ListOfNames(const std::vector<std::string>& names) { return text::ListedItems(names, kNamesListed, Shown); }

// The reference points into `tree` or `nodes`, so it holds only as long as they stay unchanged.
const Affine& PlaceOf(const JointTree& tree, const SceneNodes& nodes, unsigned mesh, std::size_t node) {
    const std::optional<Affine>& placed = tree.meshes[mesh].placed;
    return placed ? *placed : nodes.world[node];
}

JointTree FindJoints(const aiScene& scene, const SceneNodes& nodes, bool skinsPlaceMeshes) {
    JointTree tree;
    // Has to come before the resolver runs: it makes the record per mesh that Resolve fills, and
    // the shownBy from which candidates are measured.
    tree.meshes = MeshPlaces(scene, nodes);
    BoneResolver bones(scene, nodes, tree);
    // Animations count only when there is no bone at all, and meshes are placed only once every
    // bone has its node.
    if (!bones.Resolve()) bones.Animated();
    else if (skinsPlaceMeshes) bones.PlaceByJoints();
    LinkJoints(nodes, bones.Joints(), tree);
    if (const std::vector<std::string> repeated = RepeatedNames(nodes, tree.joints); !repeated.empty())
        tree.notices.push_back(
            "joint names used more than once (the joints are kept apart, and their weight "
            "maps named apart: \"NAME.001\" and on): " +
            ListOfNames(repeated));
    if (!bones.LeftOut().empty())
        tree.notices.push_back("bones that name no node are left out: " + ListOfNames(bones.LeftOut()));
    if (bones.UnnamedLeftOut() > 0)
        tree.notices.push_back(std::to_string(bones.UnnamedLeftOut()) +
                               " bone(s) without a name (assimp keeps at most 1,023 bytes of one) and with no node "
                               "in their bind frame are left out");
    return tree;
}

}  // namespace importer
