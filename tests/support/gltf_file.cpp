/*
 * Reads a glTF file into parsed JSON and a list of raw buffers, then answers questions about its
 * accessors, nodes and skins from those two. Constructing a GltfFile loads everything; NodesOf
 * then walks the scene and gives each reached node a world matrix, and SkinnedMeshesOf needs that
 * result, taken from the same file, to place joints and vertices. Matrices act on column vectors
 * throughout, so in a product the right-hand one applies first and the translation sits at 12 to
 * 14.
 */
#include "tests/support/gltf_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "tests/support/slurp.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;

// A 4x4 matrix's place of a row and column, the columns one after the other.
std::size_t Place(int column, int row) { return std::size_t(column) * 4 + std::size_t(row); }

// Takes the row first, where Place takes the column first. It returns a reference, so elimination
// and normalizing can write in place.
double& At(Matrix& m, int row, int column) { return m[Place(column, row)]; }

// Gathers six bits per digit and emits a byte once eight are there. "TQ==" gives 19 and 16, so
// 1232 in twelve bits; shifted right by 4 that is 77, "M", and the four bits left over are
// dropped. Decoding ends at the first character outside the alphabet, which is how padding stops
// it.
std::string Base64(std::string_view text) {
    static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const std::size_t digit = kDigits.find(c);
        if (digit == std::string_view::npos) break;
        // Bits already emitted stay in the upper part: the unsigned shift pushes them out in time,
        // and the 0xFF mask hides them until then.
        bits = (bits << 6) | unsigned(digit);
        if ((count += 6) >= 8) {
            count -= 8;
            bytes += char((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

// Answers 0 when the four bytes would run past the end, so input too short for a .glb mark is
// taken for JSON.
std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

}  // namespace

Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) product[Place(c, r)] += a[Place(k, r)] * b[Place(c, k)];
    return product;
}

// The row steps that turn m into the identity turn the identity into the inverse. The copy taken
// by value is the working space. The matrix must be invertible, or a pivot of 0 is divided by.
Matrix Inverted(Matrix m) {
    Matrix inverse = Identity();
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        // Only rows from c down are candidates, since those above are already reduced. Taking the
        // largest entry also gets past a 0 on the diagonal.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(At(m, r, c)) > std::fabs(At(m, pivot, c))) pivot = r;
        for (int k = 0; k < 4; ++k) {
            std::swap(At(m, c, k), At(m, pivot, k));
            std::swap(At(inverse, c, k), At(inverse, pivot, k));
        }
        // Copied before the loop, which overwrites this very element with 1 when k reaches c;
        // factor below is copied for the same reason.
        const double scale = At(m, c, c);
        for (int k = 0; k < 4; ++k) {
            At(m, c, k) /= scale;
            At(inverse, c, k) /= scale;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double factor = At(m, r, c);
            for (int k = 0; k < 4; ++k) {
                At(m, r, k) -= factor * At(m, c, k);
                At(inverse, r, k) -= factor * At(inverse, c, k);
            }
        }
    }
    return inverse;
}

Point3 Place(const Matrix& m) { return {m[12], m[13], m[14]}; }

// Treats p as having a fourth coordinate of 1, so the translation counts, and ignores the bottom
// row: for affine matrices only.
Point3 Apply(const Matrix& m, const Point3& p) {
    Point3 out{};
    for (int r = 0; r < 3; ++r)
        out[std::size_t(r)] = m[Place(0, r)] * p[0] + m[Place(1, r)] * p[1] + m[Place(2, r)] * p[2] + m[Place(3, r)];
    return out;
}

// A "matrix" wins over the separate parts. Otherwise scale applies first, then rotation, then
// translation, and a part left out counts as the identity.
Matrix LocalMatrix(const nlohmann::json& node) {
    Matrix m = Identity();
    if (node.contains("matrix")) {
        for (std::size_t i = 0; i < 16; ++i) m[i] = node["matrix"][i].get<double>();
        return m;
    }
    if (node.contains("translation"))
        for (std::size_t i = 0; i < 3; ++i) m[12 + i] = node["translation"][i].get<double>();
    Matrix turn = Identity();
    if (node.contains("rotation")) {
        const double x = node["rotation"][0], y = node["rotation"][1], z = node["rotation"][2], w = node["rotation"][3];
        // Written column by column, for a unit quaternion. A quarter turn about z has z * z = z *
        // w = 0.5, so the first column is 0, 1, 0: the x axis goes to y.
        turn = {1 - 2 * (y * y + z * z),
                2 * (x * y + z * w),
                2 * (x * z - y * w),
                0,
                2 * (x * y - z * w),
                1 - 2 * (x * x + z * z),
                2 * (y * z + x * w),
                0,
                2 * (x * z + y * w),
                2 * (y * z - x * w),
                1 - 2 * (x * x + y * y),
                0,
                0,
                0,
                0,
                1};
    }
    Matrix scale = Identity();
    if (node.contains("scale"))
        for (std::size_t i = 0; i < 3; ++i) scale[i * 5] = node["scale"][i].get<double>();
    return Multiply(m, Multiply(turn, scale));
}

std::array<double, 4> RotationOf(const Matrix& given) {
    // The axes made of unit length, then the quaternion from the largest of its components.
    Matrix m = given;
    for (int c = 0; c < 3; ++c) {
        const double length = std::hypot(At(m, 0, c), At(m, 1, c), At(m, 2, c));
        for (int r = 0; r < 3; ++r) At(m, r, c) /= length;
    }
    // For a rotation the trace is 4 * w * w - 1, so a positive one means w is over a half in size
    // and s = 4 * w is a sound divisor. Otherwise the largest diagonal element picks the largest
    // of x, y and z, whose size is then at least a half. The identity has trace 3, s = 4 and w =
    // 1.
    const double trace = At(m, 0, 0) + At(m, 1, 1) + At(m, 2, 2);
    std::array<double, 4> q{};
    if (trace > 0) {
        const double s = 2 * std::sqrt(1 + trace);
        q = {(At(m, 2, 1) - At(m, 1, 2)) / s, (At(m, 0, 2) - At(m, 2, 0)) / s, (At(m, 1, 0) - At(m, 0, 1)) / s, s / 4};
    } else if (At(m, 0, 0) > At(m, 1, 1) && At(m, 0, 0) > At(m, 2, 2)) {
        const double s = 2 * std::sqrt(1 + At(m, 0, 0) - At(m, 1, 1) - At(m, 2, 2));
        q = {s / 4, (At(m, 0, 1) + At(m, 1, 0)) / s, (At(m, 0, 2) + At(m, 2, 0)) / s, (At(m, 2, 1) - At(m, 1, 2)) / s};
    } else if (At(m, 1, 1) > At(m, 2, 2)) {
        const double s = 2 * std::sqrt(1 + At(m, 1, 1) - At(m, 0, 0) - At(m, 2, 2));
        q = {(At(m, 0, 1) + At(m, 1, 0)) / s, s / 4, (At(m, 1, 2) + At(m, 2, 1)) / s, (At(m, 0, 2) - At(m, 2, 0)) / s};
    } else {
        const double s = 2 * std::sqrt(1 + At(m, 2, 2) - At(m, 0, 0) - At(m, 1, 1));
        q = {(At(m, 0, 2) + At(m, 2, 0)) / s, (At(m, 1, 2) + At(m, 2, 1)) / s, s / 4, (At(m, 1, 0) - At(m, 0, 1)) / s};
    }
    // A quaternion and its negative are the same rotation; settling the sign lets results be
    // compared component by component.
    if (q[3] < 0)
        for (double& v : q) v = -v;
    return q;
}

GltfFile::GltfFile(const std::string& path)
    : GltfFile(Slurp(path), [&path](const std::string& uri) { return Slurp(fs::path(path).parent_path() / uri); }) {}

GltfFile GltfFile::FromBytes(const std::string& bytes, const std::string& besideIt) {
    return GltfFile(bytes, [&besideIt](const std::string&) { return besideIt; });
}

GltfFile::GltfFile(const std::string& bytes, const std::function<std::string(const std::string& uri)>& named) {
    std::string binary;
    // The file header takes 12 bytes, then the chunk's length stands at 12, its type at 16 and its
    // JSON from 20.
    if (Word(bytes, 0) == 0x46546C67) {  // "glTF": a JSON chunk, then a binary one
        const std::uint32_t jsonLength = Word(bytes, 12);
        json_ = nlohmann::json::parse(bytes.substr(20, jsonLength));
        // Each chunk starts with 8 bytes of length and type. With 100 bytes of JSON the next chunk
        // starts at 120 and its data at 128. Without a second chunk, binary stays empty.
        const std::size_t next = 20 + jsonLength;
        if (next + 8 <= bytes.size()) binary = bytes.substr(next + 8, Word(bytes, next));
    } else {
        json_ = nlohmann::json::parse(bytes);
    }
    // One entry is pushed per buffer, in file order, because buffer views refer to buffers by
    // index.
    for (const auto& buffer : json_.value("buffers", nlohmann::json::array())) {
        if (!buffer.contains("uri")) {
            buffers_.push_back(binary);
            continue;
        }
        const std::string uri = buffer["uri"];
        buffers_.push_back(uri.rfind("data:", 0) == 0 ? Base64(std::string_view(uri).substr(uri.find(',') + 1))
                                                      : named(uri));
    }
}

std::size_t GltfFile::Count(int accessor) const { return json_["accessors"][std::size_t(accessor)]["count"]; }

double GltfFile::Component(int accessor, std::size_t i, int k) const {
    const auto& a = json_["accessors"][std::size_t(accessor)];
    const auto& view = json_["bufferViews"][a["bufferView"].get<std::size_t>()];
    const int type = a["componentType"];
    // Bytes per component: 4 for floats and 32-bit integers, 2 for 16-bit ones, otherwise 1.
    const std::size_t size = type == 5126 || type == 5125 ? 4 : type == 5123 || type == 5122 ? 2 : 1;
    const std::size_t components = Components(accessor);
    // A stride that is absent or 0 means packed elements: a VEC3 of floats takes 12 bytes, so
    // component 1 of element 2 lies 28 bytes past the offsets.
    const std::size_t stride =
        view.value("byteStride", std::size_t(0)) ? view["byteStride"].get<std::size_t>() : size * components;
    const std::string& buffer = buffers_.at(view["buffer"].get<std::size_t>());
    const std::size_t at = view.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0)) +
                           i * stride + std::size_t(k) * size;
    if (at + size > buffer.size()) throw std::runtime_error("an accessor reads past its buffer");
    if (type == 5126) {
        float value;
        std::memcpy(&value, buffer.data() + at, 4);
        return value;
    }
    // Zeroed first, as a component of one or two bytes fills only part of it.
    std::uint32_t value = 0;
    std::memcpy(&value, buffer.data() + at, size);
    return value;
}

// A type other than these five throws std::out_of_range.
std::size_t GltfFile::Components(int accessor) const {
    return std::map<std::string, std::size_t>{{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT4", 16}}.at(
        json_["accessors"][std::size_t(accessor)]["type"]);
}

std::vector<double> GltfFile::Values(int accessor) const {
    std::vector<double> values;
    const std::size_t components = Components(accessor);
    for (std::size_t i = 0; i < Count(accessor); ++i)
        for (std::size_t k = 0; k < components; ++k) values.push_back(Component(accessor, i, int(k)));
    return values;
}

// Walks with a stack of its own. A parent's world matrix is stored before its children are pushed,
// so it is ready when they are popped. Nodes the scene does not reach keep parent -1 and the
// identity and are absent from order, so -1 alone does not prove a root. The nodes must form a
// tree: a cycle would never end.
GltfNodes NodesOf(const GltfFile& file) {
    const nlohmann::json& json = file.Json();
    const std::size_t count = json["nodes"].size();
    GltfNodes nodes{{}, std::vector<int>(count, -1), std::vector<Matrix>(count, Identity())};
    std::vector<std::pair<int, int>> pending;  // node, parent
    const auto& roots = json["scenes"][json.value("scene", 0)]["nodes"];
    // Pushed in reverse because the last one in comes out first: roots 0 and 3 go in as 3, 0 and
    // are visited as 0, 3. Children are pushed likewise.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.emplace_back(root->get<int>(), -1);
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        const auto& entry = json["nodes"][std::size_t(node)];
        nodes.world[std::size_t(node)] =
            Multiply(parent < 0 ? Identity() : nodes.world[std::size_t(parent)], LocalMatrix(entry));
        nodes.parent[std::size_t(node)] = parent;
        nodes.order.push_back(node);
        if (!entry.contains("children")) continue;
        for (auto child = entry["children"].rbegin(); child != entry["children"].rend(); ++child)
            pending.emplace_back(child->get<int>(), node);
    }
    return nodes;
}

std::vector<GltfSkinnedMesh> SkinnedMeshesOf(const GltfFile& file, const GltfNodes& nodes) {
    const nlohmann::json& json = file.Json();
    std::vector<GltfSkinnedMesh> meshes;
    for (const int node : nodes.order) {
        const auto& entry = json["nodes"][std::size_t(node)];
        if (!entry.contains("skin") || !entry.contains("mesh")) continue;
        GltfSkinnedMesh mesh{node, {}, {}, Identity(), {}};
        const auto& skin = json["skins"][entry["skin"].get<std::size_t>()];
        for (const auto& joint : skin["joints"]) mesh.joints.push_back(joint.get<int>());
        std::vector<Matrix> inverseBinds(mesh.joints.size(), Identity());
        for (std::size_t j = 0; j < mesh.joints.size(); ++j)
            for (int k = 0; k < 16; ++k)
                inverseBinds[j][std::size_t(k)] = file.Component(skin["inverseBindMatrices"], j, k);
        // A joint the scene does not reach gets the length of order, and so ranks behind those it
        // does.
        const auto place = [&](int joint) {
            return std::find(nodes.order.begin(), nodes.order.end(), joint) - nodes.order.begin();
        };
        std::size_t first = 0;
        for (std::size_t j = 1; j < mesh.joints.size(); ++j)
            if (place(mesh.joints[j]) < place(mesh.joints[first])) first = j;
        // If the first joint stands at height 5 but was bound at 3, placed lifts by 2. Another
        // joint bound at 4 then gets its frame at 6, while the first one's frame comes out as its
        // own world matrix.
        mesh.placed = Multiply(nodes.world[std::size_t(mesh.joints[first])], inverseBinds[first]);
        for (std::size_t j = 0; j < mesh.joints.size(); ++j)
            mesh.frames.push_back(Multiply(mesh.placed, Inverted(inverseBinds[j])));
        for (const auto& primitive : json["meshes"][entry["mesh"].get<std::size_t>()]["primitives"]) {
            const auto& attributes = primitive["attributes"];
            const int positions = attributes["POSITION"];
            // Accessors count from 0 in each primitive, while the vertices share one list: after a
            // primitive of 100 vertices the next one's weights begin at 100.
            const std::size_t start = mesh.vertices.size();
            for (std::size_t v = 0; v < file.Count(positions); ++v) {
                const Point3 p{file.Component(positions, v, 0), file.Component(positions, v, 1),
                               file.Component(positions, v, 2)};
                // One matrix serves every vertex whatever its weights, because each joint's frame
                // times its inverse bind matrix gives placed again.
                mesh.vertices.push_back({p, Apply(mesh.placed, p), {}});
            }
            // Sets are numbered without gaps, so the first one missing ends the loop. Each pass
            // adds one map per vertex, which keeps a map's index equal to its set's number.
            for (int set = 0; attributes.contains("JOINTS_" + std::to_string(set)); ++set) {
                const int ids = attributes["JOINTS_" + std::to_string(set)];
                const int weights = attributes["WEIGHTS_" + std::to_string(set)];
                for (std::size_t v = 0; v < file.Count(ids); ++v) {
                    std::map<int, double>& own = mesh.vertices[start + v].weights.emplace_back();
                    for (int k = 0; k < 4; ++k) {
                        const double weight = file.Component(weights, v, k);
                        // Ids index the skin's joint list, not the nodes: with joints 7, 8, 9 the
                        // id 2 means node 9. A joint named twice in one set has its weights
                        // summed. Ids with weight 0 are not looked up, while a weighted one
                        // outside the list throws.
                        if (weight > 0) own[mesh.joints.at(std::size_t(file.Component(ids, v, k)))] += weight;
                    }
                }
            }
        }
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

}  // namespace test_support
