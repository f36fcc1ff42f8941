#include "platform/importer/scene_mesh.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/importer/scene_joints.h"
#include "platform/importer/scene_nodes.h"
#include "platform/modeler/mesh_file.h"

namespace importer {
namespace {

// A vertex's own coordinates, bit for bit, with -0 taken as 0: "the same position" is the same
// numbers, as in the file, before any transform.
struct PositionKey {
    std::uint32_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};

struct PositionKeyHash {
    std::size_t operator()(const PositionKey& k) const {
        std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ k.y) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 31) ^ k.z) * 0x94D049BB133111EBull;
        return std::size_t(h ^ (h >> 32));
    }
};

std::uint32_t Bits(float value) {
    if (value == 0.0f) value = 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

std::string MeshName(const aiMesh& mesh, unsigned index) {
    return "mesh " + std::to_string(index) + " (\"" + mesh.mName.C_Str() + "\")";
}

class MeshBuilder {
public:
    explicit MeshBuilder(const aiScene& scene) : scene_(scene) {}

    void AddMeshInstance(unsigned index, const Affine& world) {
        if (index >= scene_.mNumMeshes || scene_.mMeshes == nullptr || scene_.mMeshes[index] == nullptr)
            throw ImportRefused("a node shows mesh " + std::to_string(index) + ", which the scene does not have");
        const aiMesh& mesh = *scene_.mMeshes[index];
        const std::vector<PointId> pointOf = AddVertices(mesh, index, world);
        AddFaces(mesh, index, pointOf);
    }

    void AddJoints(const SceneNodes& nodes, const std::vector<Joint>& joints) {
        std::vector<PointId> pointOf(joints.size(), 0);
        for (std::size_t j = 0; j < joints.size(); ++j) {
            const Joint& joint = joints[j];
            if (joint.parent < 0 && !joint.hasChild) continue;  // a lone joint: no Ostrod would use its point
            const std::string name = nodes.nodes[std::size_t(joint.node)]->mName.C_Str();
            const Vec3 position = Origin(nodes.world[std::size_t(joint.node)]);
            if (!Finite(position)) throw ImportRefused("joint \"" + name + "\": its position is not a finite number");
            CountPoint();
            pointOf[j] = model_.mesh.AddPoint(position);
            if (joint.parent < 0) continue;
            std::map<TagType, std::string> tags{{kBoneTag, name}, {kPartTag, name}};
            if (joint.weighted) tags[kWeightTag] = name;
            CountPolygon();
            model_.mesh.AddPolygon(kBoneType, {pointOf[std::size_t(joint.parent)], pointOf[j]}, std::move(tags));
            ++ostrods_;
        }
    }

    ImportedModel Take(std::size_t jointCount) {
        if (jointCount == 0) model_.notices.push_back(kNoJoints);
        else if (ostrods_ == 0)
            model_.notices.push_back(std::to_string(jointCount) +
                                     " joint(s) found, none with a parent joint: no Ostrods");
        return std::move(model_);
    }

private:
    std::vector<PointId> AddVertices(const aiMesh& mesh, unsigned index, const Affine& world) {
        if (mesh.mNumVertices > 0 && mesh.mVertices == nullptr)
            throw ImportRefused(MeshName(mesh, index) + " has no list of its vertices");
        std::vector<PointId> pointOf(mesh.mNumVertices);
        std::unordered_map<PositionKey, PointId, PositionKeyHash> joined;
        joined.reserve(mesh.mNumVertices);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D& p = mesh.mVertices[v];
            const PositionKey key{Bits(p.x), Bits(p.y), Bits(p.z)};
            const auto [at, added] = joined.try_emplace(key, 0);
            if (added) {
                const Vec3 position = Apply(world, p);
                if (!Finite(position))
                    throw ImportRefused(MeshName(mesh, index) + ", vertex " + std::to_string(v) +
                                        ": a coordinate is not a finite number");
                CountPoint();
                at->second = model_.mesh.AddPoint(position);
            }
            pointOf[v] = at->second;
        }
        return pointOf;
    }

    void AddFaces(const aiMesh& mesh, unsigned index, const std::vector<PointId>& pointOf) {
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
            std::vector<PointId> corners(face.mNumIndices);
            for (unsigned c = 0; c < face.mNumIndices; ++c) {
                if (face.mIndices[c] >= pointOf.size())
                    throw ImportRefused(where() + " names vertex " + std::to_string(face.mIndices[c]) +
                                        " of a mesh of " + std::to_string(pointOf.size()));
                corners[c] = pointOf[face.mIndices[c]];
            }
            const TagType type = face.mNumIndices >= 3 ? kFaceType : face.mNumIndices == 2 ? kLineType : kVertexType;
            CountPolygon();
            model_.mesh.AddPolygon(type, std::move(corners));
        }
    }

    void CountPoint() {
        if (model_.mesh.Points().size() == modeler::kMaxMeshElements)
            throw ImportRefused("more than " + std::to_string(modeler::kMaxMeshElements) + " points");
    }
    void CountPolygon() {
        if (model_.mesh.Polygons().size() == modeler::kMaxMeshElements)
            throw ImportRefused("more than " + std::to_string(modeler::kMaxMeshElements) + " polygons");
    }

    const aiScene& scene_;
    ImportedModel model_;
    std::size_t ostrods_ = 0;
};

}  // namespace

ImportedModel MeshFromScene(const aiScene& scene) {
    const SceneNodes nodes = FlattenNodes(scene);
    const std::vector<Joint> joints = FindJoints(scene, nodes);
    MeshBuilder builder(scene);
    for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
        const aiNode& node = *nodes.nodes[i];
        if (node.mNumMeshes > 0 && node.mMeshes == nullptr)
            throw ImportRefused("node \"" + std::string(node.mName.C_Str()) + "\" has no list of its meshes");
        for (unsigned m = 0; m < node.mNumMeshes; ++m) builder.AddMeshInstance(node.mMeshes[m], nodes.world[i]);
    }
    builder.AddJoints(nodes, joints);
    return builder.Take(joints.size());
}

}  // namespace importer
