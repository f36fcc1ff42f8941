#include "formats/import/scene_nodes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/problems/located_problem.h"

namespace importer {

Affine AffineOf(const aiMatrix4x4& m) {
    Affine a;
    const ai_real* rows[3] = {&m.a1, &m.b1, &m.c1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) a.m[r][c] = static_cast<double>(rows[r][c]);
    return a;
}

Affine Compose(const Affine& outer, const Affine& inner) {
    Affine a;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = c == 3 ? outer.m[r][3] : 0.0;
            for (int k = 0; k < 3; ++k) sum += outer.m[r][k] * inner.m[k][c];
            a.m[r][c] = sum;
        }
    }
    return a;
}

Vec3 Apply(const Affine& t, const aiVector3D& p) {
    const double x = p.x, y = p.y, z = p.z;
    return Vec3{t.m[0][0] * x + t.m[0][1] * y + t.m[0][2] * z + t.m[0][3],
                t.m[1][0] * x + t.m[1][1] * y + t.m[1][2] * z + t.m[1][3],
                t.m[2][0] * x + t.m[2][1] * y + t.m[2][2] * z + t.m[2][3]};
}

Vec3 Apply(const Affine& t, const Vec3& p) {
    return Vec3{t.m[0][0] * p.x + t.m[0][1] * p.y + t.m[0][2] * p.z + t.m[0][3],
                t.m[1][0] * p.x + t.m[1][1] * p.y + t.m[1][2] * p.z + t.m[1][3],
                t.m[2][0] * p.x + t.m[2][1] * p.y + t.m[2][2] * p.z + t.m[2][3]};
}

Vec3 Origin(const Affine& t) { return Vec3{t.m[0][3], t.m[1][3], t.m[2][3]}; }

Vec3 YAxis(const Affine& t) { return Vec3{t.m[0][1], t.m[1][1], t.m[2][1]}; }

std::optional<Affine> Inverse(const Affine& t) {
    const auto& m = t.m;
    // The 3x3 part by its cofactors, then the translation taken back through it.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (determinant == 0.0 || !std::isfinite(determinant)) return std::nullopt;
    const double k = 1.0 / determinant;
    Affine inverse;
    auto& r = inverse.m;
    r[0][0] = c00 * k;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    r[1][0] = c01 * k;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    r[2][0] = c02 * k;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
    for (int row = 0; row < 3; ++row) {
        r[row][3] = -(r[row][0] * m[0][3] + r[row][1] * m[1][3] + r[row][2] * m[2][3]);
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(r[row][c])) return std::nullopt;
    }
    return inverse;
}

rig::Quaternion QuaternionOf(const double m[3][3]) {
    // From the largest of w, x, y, z, whose square is worked out from the diagonal, the others
    // from the sums and differences of the entries off it: none is divided by a small number.
    const double trace = m[0][0] + m[1][1] + m[2][2];
    rig::Quaternion q;
    if (trace >= m[0][0] && trace >= m[1][1] && trace >= m[2][2]) {
        const double s = 2 * std::sqrt(1 + trace);
        q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4};
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        const double s = 2 * std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]);
        q = {s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    } else if (m[1][1] >= m[2][2]) {
        const double s = 2 * std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]);
        q = {(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    } else {
        const double s = 2 * std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]);
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s};
    }
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    // Of unit length, and no -0 (0 is added to each).
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length + 0.0, q.y / length + 0.0, q.z / length + 0.0, q.w / length + 0.0};
}

namespace {

constexpr int kPolarSteps = 40;

double Determinant(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

std::optional<Rotation> RotationOf(const Affine& transform) {
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = transform.m[r][c];
    Rotation rotation;
    double determinant = Determinant(m);
    if (!std::isfinite(determinant) || determinant == 0.0) return std::nullopt;
    if (determinant < 0) {
        for (auto& row : m) row[0] = -row[0];
        determinant = -determinant;
        rotation.mirrored = true;
    }
    // Scaled to a determinant of 1, then averaged with its inverse transposed until it stops
    // changing (Newton's iteration for the polar factor): a rotation times a scale is a rotation
    // after the first step.
    const double scale = std::cbrt(determinant);
    for (auto& row : m)
        for (double& entry : row) entry /= scale;
    for (int step = 0; step < kPolarSteps; ++step) {
        const double d = Determinant(m);
        if (!std::isfinite(d) || d == 0.0) return std::nullopt;
        double next[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // The inverse transposed is the cofactors over the determinant.
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                const double cofactor = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
                next[r][c] = (m[r][c] + cofactor / d) / 2;
            }
        }
        double change = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                change = std::max(change, std::fabs(next[r][c] - m[r][c]));
                m[r][c] = next[r][c];
            }
        if (change <= 1e-15) break;
    }
    rotation.quaternion = QuaternionOf(m);
    return rotation;
}

namespace {

// The tree as the child lists make it; counts the nodes whose parent link names another node.
SceneNodes WalkChildLists(const aiScene& scene, std::size_t& disagreeing) {
    SceneNodes flat;
    std::unordered_set<const aiNode*> seen;
    // Children are pushed last first, so that they come off the stack in file order.
    std::vector<std::pair<const aiNode*, int>> pending{{scene.mRootNode, -1}};
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        if (!seen.insert(node).second) throw problems::ProblemError("the node tree reaches a node twice");
        if (flat.nodes.size() == kMaxSceneNodes)
            throw problems::ProblemError("the scene has more than " + std::to_string(kMaxSceneNodes) + " nodes");
        const Affine local = AffineOf(node->mTransformation);
        flat.world.push_back(parent < 0 ? local : Compose(flat.world[static_cast<std::size_t>(parent)], local));
        flat.nodes.push_back(node);
        flat.parent.push_back(parent);
        const int self = static_cast<int>(flat.nodes.size()) - 1;
        if (parent >= 0 && node->mParent != nullptr && node->mParent != flat.nodes[std::size_t(parent)]) ++disagreeing;
        if (node->mNumChildren > 0 && node->mChildren == nullptr)
            throw problems::ProblemError("node \"" + std::string(node->mName.C_Str()) +
                                         "\" has no list of its children");
        for (unsigned i = node->mNumChildren; i-- > 0;) {
            if (node->mChildren[i] == nullptr)
                throw problems::ProblemError("node \"" + std::string(node->mName.C_Str()) + "\" has a missing child");
            pending.emplace_back(node->mChildren[i], self);
        }
    }
    return flat;
}

// Each node's parent as its link names it, where the link names another node of the tree; throws
// when the links go round in a loop.
std::vector<int> LinkedParents(const SceneNodes& flat) {
    const std::size_t count = flat.nodes.size();
    std::unordered_map<const aiNode*, int> index;
    index.reserve(count);
    for (std::size_t i = 0; i < count; ++i) index.emplace(flat.nodes[i], int(i));
    std::vector<int> linked = flat.parent;
    for (std::size_t i = 1; i < count; ++i) {
        const auto found = index.find(flat.nodes[i]->mParent);
        if (found != index.end() && found->second != int(i)) linked[i] = found->second;
    }
    // Every node must reach the root: 0 not yet walked, 1 on the way being walked, 2 reaches it.
    std::vector<char> state(count, 0);
    state[0] = 2;
    std::vector<int> way;
    for (std::size_t i = 0; i < count; ++i) {
        int at = int(i);
        for (; state[std::size_t(at)] == 0; at = linked[std::size_t(at)]) {
            state[std::size_t(at)] = 1;
            way.push_back(at);
        }
        if (state[std::size_t(at)] == 1) throw problems::ProblemError("the nodes' parent links go round in a loop");
        for (const int on : way) state[std::size_t(on)] = 2;
        way.clear();
    }
    return linked;
}

// The tree the parent links make, laid out again depth first, children in the order the lists met
// them.
void FollowParentLinks(SceneNodes& flat) {
    const std::vector<int> linked = LinkedParents(flat);
    const std::size_t count = flat.nodes.size();
    std::vector<std::vector<int>> children(count);
    for (std::size_t i = 1; i < count; ++i) children[std::size_t(linked[i])].push_back(int(i));
    SceneNodes relaid;
    relaid.nodes.reserve(count);
    relaid.parent.reserve(count);
    relaid.world.reserve(count);
    std::vector<std::pair<int, int>> pending{{0, -1}};  // old index, new parent
    while (!pending.empty()) {
        const auto [old, parent] = pending.back();
        pending.pop_back();
        const aiNode* node = flat.nodes[std::size_t(old)];
        const Affine local = AffineOf(node->mTransformation);
        relaid.world.push_back(parent < 0 ? local : Compose(relaid.world[std::size_t(parent)], local));
        relaid.nodes.push_back(node);
        relaid.parent.push_back(parent);
        const int self = int(relaid.nodes.size()) - 1;
        const std::vector<int>& own = children[std::size_t(old)];
        for (auto child = own.rbegin(); child != own.rend(); ++child) pending.emplace_back(*child, self);
    }
    for (std::size_t i = 1; i < count; ++i) relaid.relinked += linked[i] != flat.parent[i] ? 1 : 0;
    flat = std::move(relaid);
}

}  // namespace

SceneNodes FlattenNodes(const aiScene& scene) {
    if (scene.mRootNode == nullptr) throw problems::ProblemError("the scene has no root node");
    std::size_t disagreeing = 0;
    SceneNodes flat = WalkChildLists(scene, disagreeing);
    if (disagreeing > 0) FollowParentLinks(flat);
    return flat;
}

}  // namespace importer
