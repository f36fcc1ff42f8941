// A glTF 2.0 file read by the tests on their own, with none of the program's code: its JSON, its
// buffers (a .glb's own chunk, data URIs, files beside it), its accessors' elements, its nodes'
// matrices, and its skinned meshes as glTF 2.0 draws them in their bind pose, to check an import
// or an export against.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test_support {

// Matrices as glTF keeps them: 16 numbers, column by column.
using Matrix = std::array<double, 16>;
using Point3 = std::array<double, 3>;

Matrix Identity();
Matrix Multiply(const Matrix& a, const Matrix& b);
Matrix Inverted(Matrix m);  // Gauss-Jordan elimination with partial pivoting
Point3 Place(const Matrix& m);
Point3 Apply(const Matrix& m, const Point3& p);
// A node's own matrix: its "matrix", or its translation, rotation and scale.
Matrix LocalMatrix(const nlohmann::json& node);
// The rotation of a matrix whose axes are at right angles and of one length, as a unit quaternion
// (x, y, z, w) with w at least 0.
std::array<double, 4> RotationOf(const Matrix& given);

class GltfFile {
public:
    // Throws std::runtime_error for a file it cannot read.
    explicit GltfFile(const std::string& path);
    // The same from bytes in memory: a .glb's, or a .gltf's JSON with `besideIt` the bytes that a
    // buffer's URI names (a data URI is read as ever).
    static GltfFile FromBytes(const std::string& bytes, const std::string& besideIt = {});

    const nlohmann::json& Json() const { return json_; }
    const std::string& Buffer(std::size_t index) const { return buffers_.at(index); }
    std::size_t Count(int accessor) const;
    // Component k of element i of an accessor, as a number (normalized integers are not scaled).
    double Component(int accessor, std::size_t i, int k) const;
    // Every component of an accessor, element after element.
    std::vector<double> Values(int accessor) const;

private:
    // `named`: the bytes of a buffer that a URI names.
    GltfFile(const std::string& bytes, const std::function<std::string(const std::string& uri)>& named);
    std::size_t Components(int accessor) const;

    nlohmann::json json_;
    std::vector<std::string> buffers_;
};

// The scene's nodes, depth first in file order from the scene's roots.
struct GltfNodes {
    std::vector<int> order;
    std::vector<int> parent;    // per node; -1 for a root
    std::vector<Matrix> world;  // per node
};
GltfNodes NodesOf(const GltfFile& file);

// A skinned mesh drawn in its bind pose: its first joint in depth-first order stands where its
// node puts it, the others where their inverse bind matrices put them relative to it, and its
// vertices where the joints put them (glTF 2.0 on skins: the mesh's own node does not place it).
struct GltfSkinnedMesh {
    int node;                    // the node that shows it
    std::vector<int> joints;     // the skin's, as nodes
    std::vector<Matrix> frames;  // per joint of the skin, in the bind pose
    Matrix placed;               // where the vertices stand
    struct Vertex {
        Point3 own;       // as the file has it
        Point3 position;  // placed
        // Per set of weights (JOINTS_0 and WEIGHTS_0, then _1, ...): by joint node, those above 0.
        std::vector<std::map<int, double>> weights;
    };
    std::vector<Vertex> vertices;  // of every primitive, end to end
};
std::vector<GltfSkinnedMesh> SkinnedMeshesOf(const GltfFile& file, const GltfNodes& nodes);

}  // namespace test_support
