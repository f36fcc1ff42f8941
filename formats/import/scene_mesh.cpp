#include "formats/import/scene_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/import/bind_pose.h"
#include "formats/import/position_join.h"
#include "formats/import/scene_joints.h"
#include "formats/import/scene_nodes.h"
#include "formats/import/scene_space.h"
#include "formats/meshjson/mesh_attributes.h"
#include "formats/meshjson/mesh_file.h"
#include "formats/rig/rig_frame.h"

namespace importer {
namespace {

bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double Length(const Vec3& v) { return std::hypot(v.x, v.y, v.z); }

// The diagonal of the box around the points.
double Extent(const Vec3* points, std::size_t count) {
    if (count == 0) return 0;
    Vec3 low = points[0], high = points[0];
    for (std::size_t i = 1; i < count; ++i) {
        low = Vec3{std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z)};
        high = Vec3{std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z)};
    }
    return Length(Vec3{high.x - low.x, high.y - low.y, high.z - low.z});
}

std::string MeshName(const aiMesh& mesh, unsigned index) {
    return "mesh " + std::to_string(index) + " (\"" + mesh.mName.C_Str() + "\")";
}

// Each joint's child joints in file order, as one list of lists: joint j's are list[first[j]] up
// to list[first[j + 1]].
struct ChildLists {
    std::vector<std::uint32_t> first, list;
    explicit ChildLists(const std::vector<Joint>& joints) : first(joints.size() + 1, 0), list(joints.size()) {
        for (const Joint& joint : joints)
            if (joint.parent >= 0) ++first[std::size_t(joint.parent) + 1];
        for (std::size_t j = 0; j < joints.size(); ++j) first[j + 1] += first[j];
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (std::size_t j = 0; j < joints.size(); ++j)
            if (joints[j].parent >= 0) list[next[std::size_t(joints[j].parent)]++] = std::uint32_t(j);
    }
};

// Where a mesh shown by a node has its vertices' points: from pointOf[first] on, one per vertex.
struct MeshInstance {
    const aiMesh* mesh;
    Affine place;       // where its vertices stand in the world
    std::size_t first;  // into Plan::pointOf
};

// A point's weight in the map of a joint.
struct MapEntry {
    std::uint32_t point;
    float weight;
};

struct WeightMapPlan {
    std::string name;
    std::vector<MapEntry> entries;  // by point, in the order of the points
};

// A map for each joint at most, and each joint has a point of its own.
static_assert(meshjson::kMaxWeightMaps >= meshjson::kMaxMeshElements);

// The map of a joint without a name.
constexpr const char* kUnnamedMap = "Bone";

struct OstrodPlan {
    std::uint32_t start, tip;  // point indices
    std::uint32_t firstTag;    // into Plan::tags
    std::uint32_t tagCount;
};

}  // namespace

// Points and polygons in the order the mesh has them: mesh instances as the nodes are walked, then
// the joints. Every check is made here, in that order, before anything is written.
struct SceneMesh::Plan {
    Plan(const aiScene& read, const meshjson::MeshLimits& most)
        : limits(most),
          scene(read),
          nodes(FlattenNodes(read)),
          space(SpaceOf(read)),
          tree(FindJoints(read, nodes, space.skinsPlaceMeshes)),
          jointWeights(tree.joints.size()) {}

    // `joined`, when given, is told the points the mesh's vertices were joined into.
    void AddMeshInstance(unsigned index, std::size_t node, const std::function<void(std::size_t)>& joined = {}) {
        if (index >= scene.mNumMeshes || scene.mMeshes == nullptr || scene.mMeshes[index] == nullptr)
            throw problems::ProblemError("a node shows mesh " + std::to_string(index) +
                                         ", which the scene does not have");
        const aiMesh& mesh = *scene.mMeshes[index];
        instances.push_back(MeshInstance{&mesh, PlaceOf(tree, nodes, index, node), pointOf.size()});
        AddVertices(mesh, index, instances.back().place);
        if (joined) joined(meshPoints);
        CheckFaces(mesh, index, instances.back().first);
    }

    void AddJoints(const BindPose& pose) {
        const std::vector<Joint>& joints = tree.joints;
        std::vector<Vec3> places(joints.size());
        for (std::size_t j = 0; j < joints.size(); ++j) {
            places[j] = Origin(pose.frames[j]);
            if (!Finite(places[j]))
                throw problems::ProblemError("joint " + NameOf(joints[j]) + ": its position is not a finite number");
        }
        const double size = RigSize(places);
        NoteDisagreements(pose, size);
        // Each joint's point, then the tips of its ends (or the one made for a leaf without any).
        std::vector<std::uint32_t> pointOfJoint(joints.size());
        std::vector<std::vector<std::uint32_t>> tipsOf(joints.size());
        for (std::size_t j = 0; j < joints.size(); ++j) {
            pointOfJoint[j] = Point(places[j]);
            std::vector<Vec3> tips;
            for (const int end : joints[j].ends)
                tips.push_back(Apply(pose.frames[j], Origin(AffineOf(nodes.nodes[std::size_t(end)]->mTransformation))));
            if (tips.empty() && joints[j].children == 0) tips.push_back(MadeTip(joints, places, pose, j, size));
            for (const Vec3& tip : tips) {
                if (!Finite(tip))
                    throw problems::ProblemError("joint " + NameOf(joints[j]) + ": its tip is not a finite number");
                tipsOf[j].push_back(Point(tip));
            }
        }
        const std::vector<std::string> frames = BindFrames(pose);
        const std::vector<std::string> mapNames = MapNames();
        const std::string spaceText = rig::RigSpaceText(space.rig);
        const ChildLists children(joints);
        for (std::size_t j = 0; j < joints.size(); ++j) {
            const OstrodTags own{JointName(j), frames[j], mapNames[j], spaceText};
            // Its branches in file order: child joints and ends, by their nodes' places.
            const std::vector<int>& ends = joints[j].ends;
            std::uint32_t c = children.first[j];
            std::size_t e = 0;
            bool first = true;
            while (c < children.first[j + 1] || e < tipsOf[j].size()) {
                // A made tip is a leaf's only branch.
                const bool toChild =
                    c < children.first[j + 1] && (e >= tipsOf[j].size() || joints[children.list[c]].node < ends[e]);
                AddOstrod(pointOfJoint[j], toChild ? pointOfJoint[children.list[c++]] : tipsOf[j][e++], own, first);
                first = false;
            }
        }
        for (std::size_t j = 0; j < joints.size(); ++j) {
            if (!mapNames[j].empty()) maps.push_back(WeightMapPlan{mapNames[j], std::move(jointWeights[j])});
        }
        jointWeights = {};
        // A model without joints has no Ostrod to keep its space: its first polygon keeps it, where
        // it is other than metres with +Y up, which a mesh without one is in already.
        if (ostrods.empty() && faces > 0 && spaceText != rig::RigSpaceText({})) {
            firstPolygonTags.emplace_back(rig::kRigSpaceTag, spaceText);
            tagBytes += spaceText.size();
        }
    }

    void TakeNotices() {
        std::vector<std::string> all;
        if (nodes.relinked > 0)
            all.push_back("the node tree's child lists and parent links disagree for " +
                          std::to_string(nodes.relinked) + " node(s): the parent links are followed");
        all.insert(all.end(), tree.notices.begin(), tree.notices.end());
        all.insert(all.end(), space.notices.begin(), space.notices.end());
        all.insert(all.end(), notices.begin(), notices.end());
        if (tree.joints.empty()) all.push_back(kNoJoints);
        notices = std::move(all);
    }

    // Each instance's vertices where a point starts, then the joints' points.
    template <typename Out>
    void WritePoints(Out& out) const {
        std::uint32_t next = 0;
        for (const MeshInstance& instance : instances) {
            const aiMesh& mesh = *instance.mesh;
            const Affine& world = instance.place;
            const std::uint32_t* points = pointOf.data() + instance.first;
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                if (points[v] != next) continue;
                out.Point(Apply(world, mesh.mVertices[v]));
                ++next;
            }
        }
        for (const Vec3& point : jointPoints) out.Point(point);
    }

    // The faces of every instance, then the Ostrods; each face's corners are put where `out` holds
    // them.
    template <typename Out>
    void WritePolygons(Out& out) const {
        bool tagFirst = !firstPolygonTags.empty();
        for (const MeshInstance& instance : instances) {
            const aiMesh& mesh = *instance.mesh;
            const std::uint32_t* points = pointOf.data() + instance.first;
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                const unsigned count = face.mNumIndices;
                if (count == 0) continue;
                const unsigned* indices = face.mIndices;
                if (tagFirst) {
                    tagFirst = false;
                    std::vector<std::uint32_t> corners(count);
                    for (unsigned c = 0; c < count; ++c) corners[c] = points[indices[c]];
                    out.Polygon(TypeOf(count), corners.data(), count, firstPolygonTags.data(),
                                std::uint32_t(firstPolygonTags.size()));
                    continue;
                }
                char* const corners = out.PolygonCorners(TypeOf(count), count);
                for (unsigned c = 0; c < count; ++c) WireModelWriter::SetCorner(corners, c, points[indices[c]]);
            }
        }
        for (const OstrodPlan& ostrod : ostrods) {
            const std::uint32_t ends[] = {ostrod.start, ostrod.tip};
            out.Polygon(kOstrodType, ends, 2, tags.data() + ostrod.firstTag, ostrod.tagCount);
        }
    }

    void WriteWeightMaps(WireModelWriter& out) const {
        for (const WeightMapPlan& map : maps) {
            out.WeightMap(map.name, std::uint32_t(map.entries.size()));
            for (const MapEntry& entry : map.entries) out.Weight(entry.point, entry.weight);
        }
    }

    static TagType TypeOf(unsigned corners) {
        return corners >= 3 ? kFaceType : corners == 2 ? kLineType : kVertexType;
    }

    // pointOf for the mesh's vertices: each vertex's point, a position met before in this mesh
    // with the same weights taking that point; and each new point's weights in its joints' maps.
    void AddVertices(const aiMesh& mesh, unsigned index, const Affine& world) {
        if (mesh.mNumVertices > 0 && mesh.mVertices == nullptr)
            throw problems::ProblemError(MeshName(mesh, index) + " has no list of its vertices");
        const std::size_t base = pointOf.size();
        pointOf.resize(base + mesh.mNumVertices);
        std::uint32_t* points = pointOf.data() + base;
        VertexWeights weights;
        const bool weighed = WeighVertices(mesh, index, weights);
        join.Join(mesh.mVertices, mesh.mNumVertices, points, weighed ? &weights : nullptr);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const std::uint32_t first = points[v];  // before v, and made a point already, or v
            if (first != v) {
                points[v] = points[first];
                continue;
            }
            const Vec3 position = Apply(world, mesh.mVertices[v]);
            if (!Finite(position))
                throw problems::ProblemError(MeshName(mesh, index) + ", vertex " + std::to_string(v) +
                                             ": a coordinate is not a finite number");
            CountPoint();
            Reach(position);
            points[v] = std::uint32_t(meshPoints++);
            if (weighed) AddWeights(weights, v, points[v]);
        }
    }

    // The weights the mesh's bones that became joints give its vertices: false, and none, for a
    // mesh they give none above 0. Every weight is checked, whether or not it is kept.
    bool WeighVertices(const aiMesh& mesh, unsigned index, VertexWeights& out) const {
        const std::vector<int>& boneNodes = tree.meshes[index].boneNodes;
        const unsigned vertices = mesh.mNumVertices;
        std::vector<std::uint32_t>& first = out.first;
        for (unsigned b = 0; b < mesh.mNumBones; ++b) {
            if (boneNodes[b] < 0) continue;
            const aiBone& bone = *mesh.mBones[b];
            if (bone.mNumWeights > 0 && bone.mWeights == nullptr)
                throw problems::ProblemError(MeshName(mesh, index) + ", bone \"" + bone.mName.C_Str() +
                                             "\" has no list of its weights");
            for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                const aiVertexWeight& weight = bone.mWeights[w];
                if (weight.mVertexId >= vertices)
                    throw problems::ProblemError(MeshName(mesh, index) + ", bone \"" + bone.mName.C_Str() +
                                                 "\" weighs vertex " + std::to_string(weight.mVertexId) +
                                                 " of a mesh of " + std::to_string(vertices));
                if (!(std::isfinite(weight.mWeight) && weight.mWeight >= 0))
                    throw problems::ProblemError(MeshName(mesh, index) + ", bone \"" + bone.mName.C_Str() +
                                                 "\": the weight of vertex " + std::to_string(weight.mVertexId) +
                                                 " is not a finite number of 0 or more");
                if (weight.mWeight == 0) continue;
                if (first.empty()) first.assign(std::size_t(vertices) + 1, 0);
                ++first[weight.mVertexId];
            }
        }
        if (first.empty()) return false;
        // Each vertex's count made the end of its entries, then the entries put in from the last
        // back, each end moving back to where its vertex's entries begin.
        for (unsigned v = 1; v < vertices; ++v) first[v] += first[v - 1];
        first[vertices] = first[vertices - 1];
        out.entries.resize(first[vertices]);
        for (unsigned b = mesh.mNumBones; b-- > 0;) {
            if (boneNodes[b] < 0) continue;
            const aiBone& bone = *mesh.mBones[b];
            const std::uint32_t joint = std::uint32_t(tree.jointOf[std::size_t(boneNodes[b])]);
            for (unsigned w = bone.mNumWeights; w-- > 0;) {
                const aiVertexWeight& weight = bone.mWeights[w];
                if (weight.mWeight != 0) out.entries[--first[weight.mVertexId]] = {joint, weight.mWeight};
            }
        }
        return true;
    }

    // The vertex's weights, as the new point's, in its joints' maps: a joint that weighs the
    // vertex twice (two bones of the mesh named alike, or one naming the vertex twice) weighs
    // the point their sum.
    void AddWeights(const VertexWeights& weights, unsigned v, std::uint32_t point) {
        for (std::uint32_t e = weights.first[v]; e < weights.first[v + 1]; ++e) {
            const VertexWeights::Entry& entry = weights.entries[e];
            std::vector<MapEntry>& map = jointWeights[entry.joint];
            if (!map.empty() && map.back().point == point) {
                map.back().weight += entry.weight;
                continue;
            }
            if (weightCount == limits.weights)
                throw problems::ProblemError("more than " + std::to_string(limits.weights) + " weights");
            map.push_back(MapEntry{point, entry.weight});
            ++weightCount;
        }
    }

    void CheckFaces(const aiMesh& mesh, unsigned index, std::size_t base) {
        if (mesh.mNumFaces > 0 && mesh.mFaces == nullptr)
            throw problems::ProblemError(MeshName(mesh, index) + " has no list of its faces");
        const std::size_t vertices = pointOf.size() - base;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            const auto where = [&] { return MeshName(mesh, index) + ", face " + std::to_string(f); };
            if (face.mNumIndices == 0) continue;
            if (face.mIndices == nullptr) throw problems::ProblemError(where() + " has no list of its corners");
            if (face.mNumIndices > meshjson::kMaxPolygonPoints)
                throw problems::ProblemError(where() + " has " + std::to_string(face.mNumIndices) +
                                             " corners; at most " + std::to_string(meshjson::kMaxPolygonPoints) +
                                             " are held");
            for (unsigned c = 0; c < face.mNumIndices; ++c) {
                if (face.mIndices[c] >= vertices)
                    throw problems::ProblemError(where() + " names vertex " + std::to_string(face.mIndices[c]) +
                                                 " of a mesh of " + std::to_string(vertices));
            }
            CountPolygon();
            ++faces;
            faceCorners += face.mNumIndices;
        }
    }

    std::string NameOf(const Joint& joint) const {
        return "\"" + std::string(nodes.nodes[std::size_t(joint.node)]->mName.C_Str()) + "\"";
    }

    std::string JointName(std::size_t joint) const {
        return nodes.nodes[std::size_t(tree.joints[joint].node)]->mName.C_Str();
    }

    // Each joint's bind rotation as its tag's text; none for a joint whose frame flattens space.
    // Joints whose frame mirrors space are told of.
    std::vector<std::string> BindFrames(const BindPose& pose) {
        std::vector<std::string> frames(tree.joints.size()), mirrored;
        for (std::size_t j = 0; j < tree.joints.size(); ++j) {
            const std::optional<Rotation> rotation = RotationOf(pose.frames[j]);
            if (!rotation) continue;
            frames[j] = rig::BindFrameText(rotation->quaternion);
            if (rotation->mirrored) mirrored.push_back(JointName(j));
        }
        if (!mirrored.empty())
            notices.push_back(
                "joints whose bind frame mirrors space keep the rotation of the frame with its X axis "
                "turned round: " +
                ListOfNames(mirrored));
        return frames;
    }

    // Each joint's weight map's name; none for a joint that weighs no point. A map takes its
    // joint's name (an unnamed joint's, "Bone") where it is the first of the joints that weigh a
    // point to have it; the others of that name take it with ".001", ".002" and on, the first not
    // taken by another map, cut where need be to stay within a name's length.
    std::vector<std::string> MapNames() const {
        std::vector<std::string> names(tree.joints.size());
        std::unordered_set<std::string> taken;
        std::vector<std::size_t> repeated;
        const auto base = [&](std::size_t j) {
            std::string name = JointName(j);
            return name.empty() ? std::string(kUnnamedMap) : name;
        };
        for (std::size_t j = 0; j < tree.joints.size(); ++j) {
            if (jointWeights[j].empty()) continue;
            if (taken.insert(base(j)).second) names[j] = base(j);
            else repeated.push_back(j);
        }
        std::unordered_map<std::string, unsigned> next;  // the number to try next, per name
        for (const std::size_t j : repeated) {
            const std::string name = base(j);
            unsigned& number = next.try_emplace(name, 1).first->second;
            while (!taken.insert(names[j] = Numbered(name, number++)).second) {}
        }
        return names;
    }

    static std::string Numbered(const std::string& name, unsigned number) {
        char suffix[16];
        const int length = std::snprintf(suffix, sizeof suffix, ".%03u", number);
        return std::string(CutToBytes(name, meshjson::kMaxWeightMapName - std::size_t(length))) + suffix;
    }

    std::uint32_t Point(const Vec3& position) {
        CountPoint();
        jointPoints.push_back(position);
        return std::uint32_t(meshPoints + jointPoints.size() - 1);
    }

    // What a joint's Ostrods are tagged with; an empty text is no tag.
    struct OstrodTags {
        std::string name, frame, map, space;
    };

    // The map is on the joint's first Ostrod only.
    void AddOstrod(std::uint32_t start, std::uint32_t tip, const OstrodTags& own, bool first) {
        const std::uint32_t firstTag = std::uint32_t(tags.size());
        // In code order: "BFRM" < "BNWT" < "BONE" < "PART" < "RIGS".
        if (!own.frame.empty()) tags.emplace_back(rig::kBindFrameTag, own.frame);
        if (first && !own.map.empty()) tags.emplace_back(kWeightMapTag, own.map);
        tags.emplace_back(kNameTag, own.name);
        tags.emplace_back(kPartTag, own.name);
        tags.emplace_back(rig::kRigSpaceTag, own.space);
        CountPolygon();
        ostrods.push_back(OstrodPlan{start, tip, firstTag, std::uint32_t(tags.size()) - firstTag});
        for (std::size_t t = firstTag; t < tags.size(); ++t) tagBytes += tags[t].second.size();
    }

    // The box around the mesh's points, grown by each as it comes.
    void Reach(const Vec3& p) {
        if (meshPoints == 0) {
            low = high = p;
            return;
        }
        low = Vec3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = Vec3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }

    // The extent of the joints; where they all stand in one place, of the mesh; else 1.
    double RigSize(const std::vector<Vec3>& places) const {
        if (const double joints = Extent(places.data(), places.size()); joints > 0) return joints;
        if (meshPoints > 0) {
            if (const double mesh = Length(Vec3{high.x - low.x, high.y - low.y, high.z - low.z}); mesh > 0) return mesh;
        }
        return 1.0;
    }

    // The tip of a leaf joint without an end.
    Vec3 MadeTip(const std::vector<Joint>& joints, const std::vector<Vec3>& places, const BindPose& pose, std::size_t j,
                 double size) const {
        const Joint& joint = joints[j];
        const Vec3& at = places[j];
        if (joint.parent >= 0) {
            const Vec3& from = places[std::size_t(joint.parent)];
            const Vec3 way{at.x - from.x, at.y - from.y, at.z - from.z};
            if (Length(way) > 0) return Vec3{at.x + way.x, at.y + way.y, at.z + way.z};
        }
        Vec3 axis = YAxis(pose.frames[j]);
        const double length = Length(axis);
        axis = length > 0 && std::isfinite(length) ? Vec3{axis.x / length, axis.y / length, axis.z / length}
                                                   : Vec3{0, 1, 0};
        const double away = kMadeTipPart * size;
        return Vec3{at.x + axis.x * away, at.y + axis.y * away, at.z + axis.z * away};
    }

    void NoteDisagreements(const BindPose& pose, double size) {
        std::vector<std::string> names;
        for (std::size_t j = 0; j < tree.joints.size(); ++j)
            if (pose.disagreement[j] > kBindDisagreement * size)
                names.push_back(nodes.nodes[std::size_t(tree.joints[j].node)]->mName.C_Str());
        if (!names.empty())
            notices.push_back("meshes bind these joints at different places, the first mesh's place is taken: " +
                              ListOfNames(names));
    }

    std::size_t Points() const { return meshPoints + jointPoints.size(); }
    std::size_t Polygons() const { return faces + ostrods.size(); }

    void CountPoint() const {
        if (Points() == limits.points)
            throw problems::ProblemError("more than " + std::to_string(limits.points) + " points");
    }
    void CountPolygon() const {
        if (Polygons() == limits.polygons)
            throw problems::ProblemError("more than " + std::to_string(limits.polygons) + " polygons");
    }

    const meshjson::MeshLimits limits;
    const aiScene& scene;
    const SceneNodes nodes;
    const SceneSpace space;
    const JointTree tree;
    std::vector<std::vector<MapEntry>> jointWeights;  // per joint, until the maps are named
    std::size_t weightCount = 0;
    std::vector<WeightMapPlan> maps;  // in the joints' order
    std::vector<MeshInstance> instances;
    std::vector<std::uint32_t> pointOf;  // per vertex of every instance, in order: its point
    std::size_t meshPoints = 0;
    Vec3 low{}, high{};  // the box around the mesh's points
    std::size_t faces = 0, faceCorners = 0;
    std::vector<Vec3> jointPoints;
    std::vector<OstrodPlan> ostrods;
    std::vector<std::pair<TagType, std::string>> tags;              // the Ostrods', each one's in code order
    std::vector<std::pair<TagType, std::string>> firstPolygonTags;  // a model's without Ostrods
    std::size_t tagBytes = 0;                                       // of both
    std::vector<std::string> notices;
    PositionJoin join;  // scratch of the mesh being joined
};

SceneMesh::SceneMesh(const aiScene& scene, const std::function<void(const WireRoom&)>& pointsKnown,
                     const meshjson::MeshLimits& limits)
    : plan_(std::make_unique<Plan>(scene, limits)) {
    Plan& plan = *plan_;
    const SceneNodes& nodes = plan.nodes;
    for (const aiNode* node : nodes.nodes) {
        if (node->mNumMeshes > 0 && node->mMeshes == nullptr)
            throw problems::ProblemError("node \"" + std::string(node->mName.C_Str()) + "\" has no list of its meshes");
    }
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        const aiNode& node = *nodes.nodes[i];
        for (unsigned m = 0; m < node.mNumMeshes; ++m) {
            // The first mesh's points and, for the joints, two for each node.
            const bool first = plan.instances.empty() && pointsKnown;
            plan.AddMeshInstance(node.mMeshes[m], i, [&](std::size_t points) {
                if (first) pointsKnown(WireRoom{points + 2 * nodes.nodes.size(), 0});
            });
        }
    }
    plan.AddJoints(PoseJoints(scene, nodes, plan.tree));
    plan.TakeNotices();
    plan.join = PositionJoin();  // its table is not needed any more
}

SceneMesh::~SceneMesh() = default;

const std::vector<std::string>& SceneMesh::Notices() const { return plan_->notices; }

WireModelShape SceneMesh::AnswerShape(std::vector<std::string> notices, std::vector<std::string> filesRead) const {
    WireModelShape shape{std::move(notices), std::move(filesRead)};
    shape.points = plan_->Points();
    shape.polygons = plan_->Polygons();
    shape.corners = plan_->faceCorners + 2 * plan_->ostrods.size();
    shape.tags = plan_->tags.size() + plan_->firstPolygonTags.size();
    shape.tagBytes = plan_->tagBytes;
    shape.weightMaps = plan_->maps.size();
    shape.weights = plan_->weightCount;
    for (const WeightMapPlan& map : plan_->maps) shape.weightMapBytes += map.name.size();
    return shape;
}

void SceneMesh::WriteInto(WireModelWriter& out) const {
    plan_->WritePoints(out);
    plan_->WritePolygons(out);
    plan_->WriteWeightMaps(out);
    out.Finish();
}

WireRoom RoomAhead(const aiScene& scene) {
    WireRoom room;
    for (unsigned m = 0; m < scene.mNumMeshes && scene.mMeshes != nullptr; ++m) {
        if (const aiMesh* mesh = scene.mMeshes[m]) {
            room.polygons += mesh->mNumFaces + 2 * std::size_t(mesh->mNumBones);
        }
    }
    return room;
}

ImportedModel MeshFromScene(const aiScene& scene, const meshjson::MeshLimits& limits) {
    const SceneMesh mesh(scene, {}, limits);
    const WireModelShape shape = mesh.AnswerShape(mesh.Notices(), {});
    WireBytes answer(WireModelLength(shape));
    WireModelWriter out(shape, answer);
    mesh.WriteInto(out);
    return std::get<ImportedModel>(DecodeAnswer(answer.Bytes()));
}

}  // namespace importer
