#include "formats/import/scene_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/import/bind_pose.h"
#include "formats/import/position_join.h"
#include "formats/import/scene_joints.h"
#include "formats/import/scene_nodes.h"
#include "formats/meshjson/mesh_file.h"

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
    std::size_t node;   // index into SceneNodes::nodes, for its world transform
    std::size_t first;  // into Plan::pointOf
};

struct OstrodPlan {
    std::uint32_t start, tip;  // point indices
    std::uint32_t firstTag;    // into Plan::tags
    std::uint32_t tagCount;
};

}  // namespace

// Points and polygons in the order the mesh has them: mesh instances as the nodes are walked, then
// the joints. Every check is made here, in that order, before anything is written.
struct SceneMesh::Plan {
    explicit Plan(const aiScene& read) : scene(read), nodes(FlattenNodes(read)) {}

    // `joined`, when given, is told the points the mesh's vertices were joined into.
    void AddMeshInstance(unsigned index, std::size_t node, const std::function<void(std::size_t)>& joined = {}) {
        if (index >= scene.mNumMeshes || scene.mMeshes == nullptr || scene.mMeshes[index] == nullptr)
            throw problems::ProblemError("a node shows mesh " + std::to_string(index) +
                                         ", which the scene does not have");
        const aiMesh& mesh = *scene.mMeshes[index];
        instances.push_back(MeshInstance{&mesh, node, pointOf.size()});
        AddVertices(mesh, index, nodes.world[node]);
        if (joined) joined(meshPoints);
        CheckFaces(mesh, index, instances.back().first);
    }

    void AddJoints(const JointTree& tree, const BindPose& pose) {
        const std::vector<Joint>& joints = tree.joints;
        std::vector<Vec3> places(joints.size());
        for (std::size_t j = 0; j < joints.size(); ++j) {
            places[j] = Origin(pose.frames[j]);
            if (!Finite(places[j]))
                throw problems::ProblemError("joint " + NameOf(joints[j]) + ": its position is not a finite number");
        }
        const double size = RigSize(places);
        NoteDisagreements(tree, pose, size);
        std::vector<std::uint32_t> pointOfJoint(joints.size()), tipOf(joints.size());
        for (std::size_t j = 0; j < joints.size(); ++j) {
            pointOfJoint[j] = Point(places[j]);
            if (joints[j].children > 0) continue;
            const Vec3 tip = Tip(joints, places, pose, j, size);
            if (!Finite(tip))
                throw problems::ProblemError("joint " + NameOf(joints[j]) + ": its tip is not a finite number");
            tipOf[j] = Point(tip);
        }
        const ChildLists children(joints);
        for (std::size_t j = 0; j < joints.size(); ++j) {
            const std::string name = nodes.nodes[std::size_t(joints[j].node)]->mName.C_Str();
            if (joints[j].children == 0) AddOstrod(pointOfJoint[j], tipOf[j], name, joints[j].weighted);
            for (std::uint32_t c = children.first[j]; c < children.first[j + 1]; ++c)
                AddOstrod(pointOfJoint[j], pointOfJoint[children.list[c]], name,
                          joints[j].weighted && c == children.first[j]);
        }
    }

    void TakeNotices(const JointTree& tree) {
        std::vector<std::string> all;
        if (nodes.relinked > 0)
            all.push_back("the node tree's child lists and parent links disagree for " +
                          std::to_string(nodes.relinked) + " node(s): the parent links are followed");
        all.insert(all.end(), tree.notices.begin(), tree.notices.end());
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
            const Affine& world = nodes.world[instance.node];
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
        for (const MeshInstance& instance : instances) {
            const aiMesh& mesh = *instance.mesh;
            const std::uint32_t* points = pointOf.data() + instance.first;
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                const unsigned count = face.mNumIndices;
                if (count == 0) continue;
                const unsigned* indices = face.mIndices;
                char* const corners = out.PolygonCorners(TypeOf(count), count);
                for (unsigned c = 0; c < count; ++c) WireModelWriter::SetCorner(corners, c, points[indices[c]]);
            }
        }
        for (const OstrodPlan& ostrod : ostrods) {
            const std::uint32_t ends[] = {ostrod.start, ostrod.tip};
            out.Polygon(kBoneType, ends, 2, tags.data() + ostrod.firstTag, ostrod.tagCount);
        }
    }

    static TagType TypeOf(unsigned corners) {
        return corners >= 3 ? kFaceType : corners == 2 ? kLineType : kVertexType;
    }

    // pointOf for the mesh's vertices: each vertex's point, a position met before in this mesh
    // taking that point.
    void AddVertices(const aiMesh& mesh, unsigned index, const Affine& world) {
        if (mesh.mNumVertices > 0 && mesh.mVertices == nullptr)
            throw problems::ProblemError(MeshName(mesh, index) + " has no list of its vertices");
        const std::size_t base = pointOf.size();
        pointOf.resize(base + mesh.mNumVertices);
        std::uint32_t* points = pointOf.data() + base;
        join.Join(mesh.mVertices, mesh.mNumVertices, points);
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

    std::uint32_t Point(const Vec3& position) {
        CountPoint();
        jointPoints.push_back(position);
        return std::uint32_t(meshPoints + jointPoints.size() - 1);
    }

    void AddOstrod(std::uint32_t start, std::uint32_t tip, const std::string& name, bool weighted) {
        const std::uint32_t first = std::uint32_t(tags.size());
        // In code order: "BNWT" < "BONE" < "PART".
        if (weighted) tags.emplace_back(kWeightTag, name);
        tags.emplace_back(kBoneTag, name);
        tags.emplace_back(kPartTag, name);
        CountPolygon();
        ostrods.push_back(OstrodPlan{start, tip, first, std::uint32_t(tags.size()) - first});
        tagBytes += (tags.size() - first) * name.size();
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

    Vec3 Tip(const std::vector<Joint>& joints, const std::vector<Vec3>& places, const BindPose& pose, std::size_t j,
             double size) const {
        const Joint& joint = joints[j];
        if (joint.end >= 0)
            return Apply(pose.frames[j], Origin(AffineOf(nodes.nodes[std::size_t(joint.end)]->mTransformation)));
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

    void NoteDisagreements(const JointTree& tree, const BindPose& pose, double size) {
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
        if (Points() == meshjson::kMaxMeshElements)
            throw problems::ProblemError("more than " + std::to_string(meshjson::kMaxMeshElements) + " points");
    }
    void CountPolygon() const {
        if (Polygons() == meshjson::kMaxMeshElements)
            throw problems::ProblemError("more than " + std::to_string(meshjson::kMaxMeshElements) + " polygons");
    }

    const aiScene& scene;
    const SceneNodes nodes;
    std::vector<MeshInstance> instances;
    std::vector<std::uint32_t> pointOf;  // per vertex of every instance, in order: its point
    std::size_t meshPoints = 0;
    Vec3 low{}, high{};  // the box around the mesh's points
    std::size_t faces = 0, faceCorners = 0;
    std::vector<Vec3> jointPoints;
    std::vector<OstrodPlan> ostrods;
    std::vector<std::pair<TagType, std::string>> tags;  // the Ostrods', each one's in code order
    std::size_t tagBytes = 0;
    std::vector<std::string> notices;
    PositionJoin join;  // scratch of the mesh being joined
};

SceneMesh::SceneMesh(const aiScene& scene, const std::function<void(const WireRoom&)>& pointsKnown)
    : plan_(std::make_unique<Plan>(scene)) {
    Plan& plan = *plan_;
    const SceneNodes& nodes = plan.nodes;
    const JointTree tree = FindJoints(scene, nodes);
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
    plan.AddJoints(tree, PoseJoints(scene, nodes, tree));
    plan.TakeNotices(tree);
    plan.join = PositionJoin();  // its table is not needed any more
}

SceneMesh::~SceneMesh() = default;

const std::vector<std::string>& SceneMesh::Notices() const { return plan_->notices; }

WireModelShape SceneMesh::AnswerShape(std::vector<std::string> notices, std::vector<std::string> filesRead) const {
    WireModelShape shape{std::move(notices), std::move(filesRead)};
    shape.points = plan_->Points();
    shape.polygons = plan_->Polygons();
    shape.corners = plan_->faceCorners + 2 * plan_->ostrods.size();
    shape.tags = plan_->tags.size();
    shape.tagBytes = plan_->tagBytes;
    return shape;
}

void SceneMesh::WriteInto(WireModelWriter& out) const {
    plan_->WritePoints(out);
    plan_->WritePolygons(out);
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

ImportedModel MeshFromScene(const aiScene& scene) {
    const SceneMesh mesh(scene);
    const WireModelShape shape = mesh.AnswerShape(mesh.Notices(), {});
    WireBytes answer(WireModelLength(shape));
    WireModelWriter out(shape, answer);
    mesh.WriteInto(out);
    return std::get<ImportedModel>(DecodeAnswer(answer.Bytes()));
}

}  // namespace importer
