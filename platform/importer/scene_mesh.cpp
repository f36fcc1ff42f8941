/*
 * Builds a mesh draft from a scene: first the points and faces of each mesh instance, then a
 * two-point polygon for each parent-child link and each leaf of the joint tree. DraftFromScene
 * flattens the nodes, finds the joints, reserves room and drives one DraftBuilder, which gathers
 * everything in a single draft. The order of its calls matters: the joints come after the meshes,
 * because their size may be measured from the mesh points, and Take comes last, because it moves
 * the draft out. Input the mesh cannot hold ends the work with an exception.
 */
#include "platform/importer/scene_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/located_problem.h"
#include "platform/importer/bind_pose.h"
#include "platform/importer/scene_joints.h"
#include "platform/importer/scene_nodes.h"
#include "platform/modeler/mesh_file.h"

namespace importer {
namespace {

// A vertex's own coordinates, bit for bit, with -0 taken as 0: "the same position" is the same
// numbers, as in the file, before any transform.
std::uint32_t Bits(float value) {
    // -0 compares equal to 0, so this assignment clears its sign bit. Without it the two zeros
    // would count as different positions.
    if (value == 0.0f) value = 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Compares the same bits that PositionHash mixes, so equal positions have equal hashes. A NaN also
// matches a NaN of the same bits, which == on floats would deny.
bool SamePosition(const aiVector3D& a, const aiVector3D& b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

// Each coordinate is mixed in before the next one joins, so the order of the coordinates matters
// to the result. The last shift folds the high bits into the low ones, which are all that the
// table's mask keeps.
std::size_t PositionHash(const aiVector3D& p) {
    std::uint64_t h = Bits(p.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ Bits(p.y)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ Bits(p.z)) * 0x94D049BB133111EBull;
    return std::size_t(h ^ (h >> 32));
}

// Joins the vertices of one mesh that have the same position: an open-addressed table of vertex
// numbers, each the first of its position, kept small (four bytes a slot, at least one and a half
// slots a vertex) because a mesh of many vertices makes it larger than the caches.
class PositionJoin {
public:
    // Must be called before the first FirstOf of a mesh. Only the pointer is kept, so the vertex
    // array has to stay alive and unchanged while the table is in use.
    void Reset(const aiVector3D* vertices, std::size_t count) {
        // The size stays a power of two, so that masking can take the place of a remainder. 1000
        // vertices ask for 1500 slots and get 2048; 10 ask for 15 and get the least, 16.
        std::size_t size = kLeastSlots;
        while (size < count + count / 2) size *= 2;
        // This also wipes the numbers of the previous mesh, which would otherwise be looked up in
        // the new mesh's vertices.
        slots_.assign(size, kEmpty);
        mask_ = size - 1;
        vertices_ = vertices;
    }
    // The first vertex met with the same position as vertex v: v itself when there is none yet.
    std::uint32_t FirstOf(std::uint32_t v) {
        const aiVector3D& position = vertices_[v];
        // Steps to the next slot on a collision and wraps at the end of the table. At most two
        // thirds of the slots are ever taken, so an empty one ends the search, provided v is below
        // the count given to Reset.
        for (std::size_t at = PositionHash(position) & mask_;; at = (at + 1) & mask_) {
            if (slots_[at] == kEmpty) return slots_[at] = v;
            if (SamePosition(vertices_[slots_[at]], position)) return slots_[at];
        }
    }

private:
    static constexpr std::size_t kLeastSlots = 16;
    // No vertex has this number: a 32-bit vertex count puts the last index at least one below it.
    static constexpr std::uint32_t kEmpty = ~std::uint32_t(0);
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
    const aiVector3D* vertices_ = nullptr;
};

bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// hypot avoids the overflow that squaring very large coordinates could cause on the way.
double Length(const Vec3& v) { return std::hypot(v.x, v.y, v.z); }

// The diagonal of the box around the points.
double Extent(const Vec3* points, std::size_t count) {
    // An extent of 0 tells RigSize that these points give no size.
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
    // For joints with parents -1, 0, 0, 1, first becomes 0, 2, 3, 3, 3 and list starts 1, 2, 3:
    // joint 0 has children 1 and 2, joint 1 has child 3. Root joints are in nobody's list, so the
    // tail of list stays unused.
    std::vector<std::uint32_t> first, list;
    explicit ChildLists(const std::vector<Joint>& joints) : first(joints.size() + 1, 0), list(joints.size()) {
        for (const Joint& joint : joints)
            if (joint.parent >= 0) ++first[std::size_t(joint.parent) + 1];
        for (std::size_t j = 0; j < joints.size(); ++j) first[j + 1] += first[j];
        // The next free place in each parent's part of the list. It is a copy, because first must
        // keep the starts.
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (std::size_t j = 0; j < joints.size(); ++j)
            if (joints[j].parent >= 0) list[next[std::size_t(joints[j].parent)]++] = std::uint32_t(j);
    }
};

// Points and polygons in the order the mesh has them: mesh instances as the nodes are walked, then
// the joints.
class DraftBuilder {
public:
    explicit DraftBuilder(const aiScene& scene) : scene_(scene) {}

    // Room for what the walk will add, so that the lists grow once.
    void MakeRoom(std::size_t points, std::size_t polygons, std::size_t corners) {
        draft_.points.reserve(points);
        draft_.polygons.reserve(polygons);
        draft_.corners.reserve(corners);
    }

    // The count in DraftFromScene passes over a bad mesh index; here it is refused before the mesh
    // is touched. The vertices go first, since the faces find their points through pointOf_.
    void AddMeshInstance(unsigned index, const Affine& world) {
        if (index >= scene_.mNumMeshes || scene_.mMeshes == nullptr || scene_.mMeshes[index] == nullptr)
            throw files::ProblemError("a node shows mesh " + std::to_string(index) + ", which the scene does not have");
        const aiMesh& mesh = *scene_.mMeshes[index];
        AddVertices(mesh, index, world);
        AddFaces(mesh, index);
    }

    // Runs in passes: all places are checked, the size is taken from them, the points are added,
    // and only then the Ostrods, which need the points of joints further down the list. The pose's
    // lists must run parallel to tree.joints.
    void AddJoints(const SceneNodes& nodes, const JointTree& tree, const BindPose& pose) {
        const std::vector<Joint>& joints = tree.joints;
        std::vector<Vec3> places(joints.size());
        for (std::size_t j = 0; j < joints.size(); ++j) {
            places[j] = Origin(pose.frames[j]);
            if (!Finite(places[j]))
                throw files::ProblemError("joint " + NameOf(nodes, joints[j]) +
                                          ": its position is not a finite number");
        }
        const double size = RigSize(places);
        NoteDisagreements(nodes, tree, pose, size);
        // tipOf is filled only for joints without children, and only those read it below.
        std::vector<std::uint32_t> pointOf(joints.size()), tipOf(joints.size());
        for (std::size_t j = 0; j < joints.size(); ++j) {
            pointOf[j] = Point(places[j]);
            if (joints[j].children > 0) continue;
            const Vec3 tip = Tip(nodes, joints, places, pose, j, size);
            if (!Finite(tip))
                throw files::ProblemError("joint " + NameOf(nodes, joints[j]) + ": its tip is not a finite number");
            tipOf[j] = Point(tip);
        }
        const ChildLists children(joints);
        for (std::size_t j = 0; j < joints.size(); ++j) {
            const std::string name = nodes.nodes[std::size_t(joints[j].node)]->mName.C_Str();
            if (joints[j].children == 0) AddOstrod(pointOf[j], tipOf[j], name, joints[j].weighted);
            // A joint with several children starts one Ostrod towards each, all under its own
            // name. Only the first carries the weight tag, so that a joint names its weight group
            // once.
            for (std::uint32_t c = children.first[j]; c < children.first[j + 1]; ++c)
                AddOstrod(pointOf[j], pointOf[children.list[c]], name, joints[j].weighted && c == children.first[j]);
        }
    }

    // Notices about the node tree come first, then those of the joint search, then the builder's
    // own, which wait in notices_ until now.
    MeshDraft Take(const SceneNodes& nodes, const JointTree& tree) {
        if (nodes.relinked > 0)
            draft_.notices.push_back("the node tree's child lists and parent links disagree for " +
                                     std::to_string(nodes.relinked) + " node(s): the parent links are followed");
        draft_.notices.insert(draft_.notices.end(), tree.notices.begin(), tree.notices.end());
        draft_.notices.insert(draft_.notices.end(), notices_.begin(), notices_.end());
        if (tree.joints.empty()) draft_.notices.push_back(kNoJoints);
        // draft_ is a member, so a plain return would copy it. The builder is spent afterwards.
        return std::move(draft_);
    }

private:
    // Fills pointOf_: each vertex's point, a position met before in this mesh taking that point.
    void AddVertices(const aiMesh& mesh, unsigned index, const Affine& world) {
        if (mesh.mNumVertices > 0 && mesh.mVertices == nullptr)
            throw files::ProblemError(MeshName(mesh, index) + " has no list of its vertices");
        // Old entries need no clearing, as the loop sets every one. The size must be exact,
        // because AddFaces checks corner indices against it.
        pointOf_.resize(mesh.mNumVertices);
        joined_.Reset(mesh.mVertices, mesh.mNumVertices);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            // A different answer is always a lower vertex number, so its point is already known.
            // It was also found finite, which holds for this vertex too, the coordinates being the
            // same.
            const std::uint32_t first = joined_.FirstOf(v);
            if (first != v) {
                pointOf_[v] = pointOf_[first];
                continue;
            }
            const Vec3 position = Apply(world, mesh.mVertices[v]);
            if (!Finite(position))
                throw files::ProblemError(MeshName(mesh, index) + ", vertex " + std::to_string(v) +
                                          ": a coordinate is not a finite number");
            CountPoint();
            pointOf_[v] = draft_.AddPoint(position);
        }
    }

    void AddFaces(const aiMesh& mesh, unsigned index) {
        if (mesh.mNumFaces > 0 && mesh.mFaces == nullptr)
            throw files::ProblemError(MeshName(mesh, index) + " has no list of its faces");
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            // A lambda, so that the text is put together only when a face is refused and not for
            // each face.
            const auto where = [&] { return MeshName(mesh, index) + ", face " + std::to_string(f); };
            if (face.mNumIndices == 0) continue;
            if (face.mIndices == nullptr) throw files::ProblemError(where() + " has no list of its corners");
            // Checked before corners_ is sized, so an absurd count does not lead to a huge
            // allocation.
            if (face.mNumIndices > modeler::kMaxPolygonPoints)
                throw files::ProblemError(where() + " has " + std::to_string(face.mNumIndices) + " corners; at most " +
                                          std::to_string(modeler::kMaxPolygonPoints) + " are held");
            corners_.resize(face.mNumIndices);
            for (unsigned c = 0; c < face.mNumIndices; ++c) {
                if (face.mIndices[c] >= pointOf_.size())
                    throw files::ProblemError(where() + " names vertex " + std::to_string(face.mIndices[c]) +
                                              " of a mesh of " + std::to_string(pointOf_.size()));
                corners_[c] = pointOf_[face.mIndices[c]];
            }
            // The type follows the corner count in the scene, joined points or not: a triangle
            // with two vertices at one position still has three corners and stays a "FACE".
            const TagType type = face.mNumIndices >= 3 ? kFaceType : face.mNumIndices == 2 ? kLineType : kVertexType;
            CountPolygon();
            draft_.AddPolygon(type, corners_.data(), face.mNumIndices);
        }
    }

    static std::string NameOf(const SceneNodes& nodes, const Joint& joint) {
        return "\"" + std::string(nodes.nodes[std::size_t(joint.node)]->mName.C_Str()) + "\"";
    }

    std::uint32_t Point(const Vec3& position) {
        CountPoint();
        return draft_.AddPoint(position);
    }

    void AddOstrod(std::uint32_t start, std::uint32_t tip, const std::string& name, bool weighted) {
        std::vector<std::pair<TagType, std::string>> tags;  // in code order: "BNWT" < "BONE" < "PART"
        if (weighted) tags.emplace_back(kWeightTag, name);
        tags.emplace_back(kBoneTag, name);
        tags.emplace_back(kPartTag, name);
        const std::uint32_t ends[] = {start, tip};
        CountPolygon();
        draft_.AddPolygon(kBoneType, ends, 2, std::move(tags));
    }

    // The extent of the joints; where they all stand in one place, of the mesh; else 1.
    double RigSize(const std::vector<Vec3>& places) const {
        // A single joint has an extent of 0 and so takes the mesh's. AddJoints calls this before
        // it adds any point, so the draft holds mesh points alone. The result is always above
        // zero.
        if (const double joints = Extent(places.data(), places.size()); joints > 0) return joints;
        if (const double mesh = Extent(draft_.points.data(), draft_.points.size()); mesh > 0) return mesh;
        return 1.0;
    }

    // Tries three sources in turn: the joint's end node, the line from its parent carried on by
    // the same length, and its own Y axis. With the parent at (0, 1, 0) and the joint at (0, 3,
    // 0), the second gives (0, 5, 0).
    static Vec3 Tip(const SceneNodes& nodes, const std::vector<Joint>& joints, const std::vector<Vec3>& places,
                    const BindPose& pose, std::size_t j, double size) {
        const Joint& joint = joints[j];
        // The end node's translation is read as a point in the joint's frame and carried through
        // the pose, so the tip goes with the place the joint was given there.
        if (joint.end >= 0)
            return Apply(pose.frames[j], Origin(AffineOf(nodes.nodes[std::size_t(joint.end)]->mTransformation)));
        const Vec3& at = places[j];
        if (joint.parent >= 0) {
            const Vec3& from = places[std::size_t(joint.parent)];
            const Vec3 way{at.x - from.x, at.y - from.y, at.z - from.z};
            // A joint standing exactly on its parent gives no direction and falls through to the
            // axis.
            if (Length(way) > 0) return Vec3{at.x + way.x, at.y + way.y, at.z + way.z};
        }
        Vec3 axis = YAxis(pose.frames[j]);
        const double length = Length(axis);
        // A frame that flattens Y to nothing would make this a division by zero, and AddJoints
        // would refuse the resulting tip. The plain Y axis stands in.
        axis = length > 0 && std::isfinite(length) ? Vec3{axis.x / length, axis.y / length, axis.z / length}
                                                   : Vec3{0, 1, 0};
        // In proportion to the size, so that a made tip suits the model whatever its unit.
        const double away = kMadeTipPart * size;
        return Vec3{at.x + axis.x * away, at.y + axis.y * away, at.z + axis.z * away};
    }

    // The tolerance grows with the size, so the same rig in metres or centimetres is judged alike.
    // However many joints disagree, they share one notice.
    void NoteDisagreements(const SceneNodes& nodes, const JointTree& tree, const BindPose& pose, double size) {
        std::vector<std::string> names;
        for (std::size_t j = 0; j < tree.joints.size(); ++j)
            if (pose.disagreement[j] > kBindDisagreement * size)
                names.push_back(nodes.nodes[std::size_t(tree.joints[j].node)]->mName.C_Str());
        if (!names.empty())
            notices_.push_back("meshes bind these joints at different places, the first mesh's place is taken: " +
                               ListOfNames(names));
    }

    // Called before each point is added, so the list stops exactly at the limit and a test for
    // equality is enough.
    void CountPoint() const {
        if (draft_.points.size() == modeler::kMaxMeshElements)
            throw files::ProblemError("more than " + std::to_string(modeler::kMaxMeshElements) + " points");
    }
    void CountPolygon() const {
        if (draft_.polygons.size() == modeler::kMaxMeshElements)
            throw files::ProblemError("more than " + std::to_string(modeler::kMaxMeshElements) + " polygons");
    }

    // Held by reference: the scene must outlive the builder.
    const aiScene& scene_;
    MeshDraft draft_;
    std::vector<std::string> notices_;
    // Scratch of the mesh and face being added, kept to spare allocations.
    std::vector<std::uint32_t> pointOf_;
    PositionJoin joined_;
    std::vector<std::uint32_t> corners_;
};

}  // namespace

MeshDraft DraftFromScene(const aiScene& scene) {
    const SceneNodes nodes = FlattenNodes(scene);
    const JointTree tree = FindJoints(scene, nodes);
    const std::vector<Joint>& joints = tree.joints;
    DraftBuilder builder(scene);
    std::size_t vertices = 0, faces = 0;
    for (const aiNode* node : nodes.nodes) {
        // Settled here for every node, so the second walk below can read mMeshes without testing
        // it again.
        if (node->mNumMeshes > 0 && node->mMeshes == nullptr)
            throw files::ProblemError("node \"" + std::string(node->mName.C_Str()) + "\" has no list of its meshes");
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const unsigned index = node->mMeshes[m];
            // This pass only counts, once per instance. AddMeshInstance refuses the bad index
            // later, with a message.
            if (index >= scene.mNumMeshes || scene.mMeshes == nullptr || scene.mMeshes[index] == nullptr) continue;
            vertices += scene.mMeshes[index]->mNumVertices;
            faces += scene.mMeshes[index]->mNumFaces;
        }
    }
    // A guess for the corners, triangles being the most common face; the points' and polygons'
    // counts are at most these, and bounded as a mesh file is.
    // A joint makes at most two points (its own and a tip); the Ostrods are as many as the joints
    // and the leaves together.
    builder.MakeRoom(std::min(vertices, modeler::kMaxMeshElements) + 2 * joints.size(),
                     std::min(faces, modeler::kMaxMeshElements) + 2 * joints.size(),
                     3 * std::min(faces, modeler::kMaxMeshElements) + 4 * joints.size());
    // Node order here fixes the order of points and polygons in the draft. nodes.world runs
    // parallel to nodes.nodes.
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        const aiNode& node = *nodes.nodes[i];
        for (unsigned m = 0; m < node.mNumMeshes; ++m) builder.AddMeshInstance(node.mMeshes[m], nodes.world[i]);
    }
    builder.AddJoints(nodes, tree, PoseJoints(scene, nodes, tree));
    return builder.Take(nodes, tree);
}

ImportedModel MeshFromScene(const aiScene& scene) { return ToModel(DraftFromScene(scene)); }

}  // namespace importer
