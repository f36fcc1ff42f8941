#include "platform/importer/scene_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/importer/scene_joints.h"
#include "platform/importer/scene_nodes.h"
#include "platform/modeler/mesh_file.h"

namespace importer {
namespace {

// A vertex's own coordinates, bit for bit, with -0 taken as 0: "the same position" is the same
// numbers, as in the file, before any transform.
std::uint32_t Bits(float value) {
    if (value == 0.0f) value = 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool SamePosition(const aiVector3D& a, const aiVector3D& b) {
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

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
    void Reset(const aiVector3D* vertices, std::size_t count) {
        std::size_t size = kLeastSlots;
        while (size < count + count / 2) size *= 2;
        slots_.assign(size, kEmpty);
        mask_ = size - 1;
        vertices_ = vertices;
    }
    // The first vertex met with the same position as vertex v: v itself when there is none yet.
    std::uint32_t FirstOf(std::uint32_t v) {
        const aiVector3D& position = vertices_[v];
        for (std::size_t at = PositionHash(position) & mask_;; at = (at + 1) & mask_) {
            if (slots_[at] == kEmpty) return slots_[at] = v;
            if (SamePosition(vertices_[slots_[at]], position)) return slots_[at];
        }
    }

private:
    static constexpr std::size_t kLeastSlots = 16;
    static constexpr std::uint32_t kEmpty = ~std::uint32_t(0);
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
    const aiVector3D* vertices_ = nullptr;
};

bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

std::string MeshName(const aiMesh& mesh, unsigned index) {
    return "mesh " + std::to_string(index) + " (\"" + mesh.mName.C_Str() + "\")";
}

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

    void AddMeshInstance(unsigned index, const Affine& world) {
        if (index >= scene_.mNumMeshes || scene_.mMeshes == nullptr || scene_.mMeshes[index] == nullptr)
            throw ImportRefused("a node shows mesh " + std::to_string(index) + ", which the scene does not have");
        const aiMesh& mesh = *scene_.mMeshes[index];
        AddVertices(mesh, index, world);
        AddFaces(mesh, index);
    }

    void AddJoints(const SceneNodes& nodes, const std::vector<Joint>& joints) {
        std::vector<std::uint32_t> pointOf(joints.size(), 0);
        for (std::size_t j = 0; j < joints.size(); ++j) {
            const Joint& joint = joints[j];
            if (joint.parent < 0 && !joint.hasChild) continue;  // a lone joint: no Ostrod would use its point
            const std::string name = nodes.nodes[std::size_t(joint.node)]->mName.C_Str();
            const Vec3 position = Origin(nodes.world[std::size_t(joint.node)]);
            if (!Finite(position)) throw ImportRefused("joint \"" + name + "\": its position is not a finite number");
            CountPoint();
            pointOf[j] = draft_.AddPoint(position);
            if (joint.parent < 0) continue;
            std::vector<std::pair<TagType, std::string>> tags;  // in code order: "BNWT" < "BONE" < "PART"
            if (joint.weighted) tags.emplace_back(kWeightTag, name);
            tags.emplace_back(kBoneTag, name);
            tags.emplace_back(kPartTag, name);
            const std::uint32_t ends[] = {pointOf[std::size_t(joint.parent)], pointOf[j]};
            CountPolygon();
            draft_.AddPolygon(kBoneType, ends, 2, std::move(tags));
            ++ostrods_;
        }
    }

    MeshDraft Take(std::size_t jointCount) {
        if (jointCount == 0) draft_.notices.push_back(kNoJoints);
        else if (ostrods_ == 0)
            draft_.notices.push_back(std::to_string(jointCount) +
                                     " joint(s) found, none with a parent joint: no Ostrods");
        return std::move(draft_);
    }

private:
    // Fills pointOf_: each vertex's point, a position met before in this mesh taking that point.
    void AddVertices(const aiMesh& mesh, unsigned index, const Affine& world) {
        if (mesh.mNumVertices > 0 && mesh.mVertices == nullptr)
            throw ImportRefused(MeshName(mesh, index) + " has no list of its vertices");
        pointOf_.resize(mesh.mNumVertices);
        joined_.Reset(mesh.mVertices, mesh.mNumVertices);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const std::uint32_t first = joined_.FirstOf(v);
            if (first != v) {
                pointOf_[v] = pointOf_[first];
                continue;
            }
            const Vec3 position = Apply(world, mesh.mVertices[v]);
            if (!Finite(position))
                throw ImportRefused(MeshName(mesh, index) + ", vertex " + std::to_string(v) +
                                    ": a coordinate is not a finite number");
            CountPoint();
            pointOf_[v] = draft_.AddPoint(position);
        }
    }

    void AddFaces(const aiMesh& mesh, unsigned index) {
        if (mesh.mNumFaces > 0 && mesh.mFaces == nullptr)
            throw ImportRefused(MeshName(mesh, index) + " has no list of its faces");
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            const auto where = [&] { return MeshName(mesh, index) + ", face " + std::to_string(f); };
            if (face.mNumIndices == 0) continue;
            if (face.mIndices == nullptr) throw ImportRefused(where() + " has no list of its corners");
            if (face.mNumIndices > modeler::kMaxPolygonPoints)
                throw ImportRefused(where() + " has " + std::to_string(face.mNumIndices) + " corners; at most " +
                                    std::to_string(modeler::kMaxPolygonPoints) + " are held");
            corners_.resize(face.mNumIndices);
            for (unsigned c = 0; c < face.mNumIndices; ++c) {
                if (face.mIndices[c] >= pointOf_.size())
                    throw ImportRefused(where() + " names vertex " + std::to_string(face.mIndices[c]) +
                                        " of a mesh of " + std::to_string(pointOf_.size()));
                corners_[c] = pointOf_[face.mIndices[c]];
            }
            const TagType type = face.mNumIndices >= 3 ? kFaceType : face.mNumIndices == 2 ? kLineType : kVertexType;
            CountPolygon();
            draft_.AddPolygon(type, corners_.data(), face.mNumIndices);
        }
    }

    void CountPoint() const {
        if (draft_.points.size() == modeler::kMaxMeshElements)
            throw ImportRefused("more than " + std::to_string(modeler::kMaxMeshElements) + " points");
    }
    void CountPolygon() const {
        if (draft_.polygons.size() == modeler::kMaxMeshElements)
            throw ImportRefused("more than " + std::to_string(modeler::kMaxMeshElements) + " polygons");
    }

    const aiScene& scene_;
    MeshDraft draft_;
    std::size_t ostrods_ = 0;
    // Scratch of the mesh and face being added, kept to spare allocations.
    std::vector<std::uint32_t> pointOf_;
    PositionJoin joined_;
    std::vector<std::uint32_t> corners_;
};

}  // namespace

MeshDraft DraftFromScene(const aiScene& scene) {
    const SceneNodes nodes = FlattenNodes(scene);
    const std::vector<Joint> joints = FindJoints(scene, nodes);
    DraftBuilder builder(scene);
    std::size_t vertices = 0, faces = 0;
    for (const aiNode* node : nodes.nodes) {
        if (node->mNumMeshes > 0 && node->mMeshes == nullptr)
            throw ImportRefused("node \"" + std::string(node->mName.C_Str()) + "\" has no list of its meshes");
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const unsigned index = node->mMeshes[m];
            if (index >= scene.mNumMeshes || scene.mMeshes == nullptr || scene.mMeshes[index] == nullptr) continue;
            vertices += scene.mMeshes[index]->mNumVertices;
            faces += scene.mMeshes[index]->mNumFaces;
        }
    }
    // A guess for the corners, triangles being the most common face; the points' and polygons'
    // counts are at most these, and bounded as a mesh file is.
    builder.MakeRoom(std::min(vertices, modeler::kMaxMeshElements) + joints.size(),
                     std::min(faces, modeler::kMaxMeshElements) + joints.size(),
                     3 * std::min(faces, modeler::kMaxMeshElements) + 2 * joints.size());
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        const aiNode& node = *nodes.nodes[i];
        for (unsigned m = 0; m < node.mNumMeshes; ++m) builder.AddMeshInstance(node.mMeshes[m], nodes.world[i]);
    }
    builder.AddJoints(nodes, joints);
    return builder.Take(joints.size());
}

ImportedModel MeshFromScene(const aiScene& scene) { return ToModel(DraftFromScene(scene)); }

}  // namespace importer
