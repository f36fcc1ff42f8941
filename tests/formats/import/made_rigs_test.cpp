// The rigs made for the tests (tests/support/rigs, where their making is told), opened by the host
// program as a user opens them and saved as mesh JSON. Each glTF
// rig is read on its own from its JSON and buffers, as glTF 2.0 draws a skinned mesh in its bind
// pose; its joints (their names, tree, places and rotations) and its points (a mesh's vertices of
// one place and one weight once) with their weights, map by map, are found in the mesh the import
// saves, in metres and +Y up through the rig's space. The FBX files Blender saved of the same
// rigs (in centimetres, in Blender's Z up, in metres with the armature scaled) come in at the same
// places with the same weights, and a point with more weights than glTF holds keeps them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "formats/import/scene_mesh.h"
#include "formats/meshjson/mesh_file.h"
#include "formats/rig/rig_frame.h"
#include "tests/formats/import/import_fixture.h"
#include "tests/support/gltf_file.h"
#include "tests/support/process.h"

namespace import_test {
namespace {

using test_support::Point3;
using Rotation = std::array<double, 4>;  // x, y, z, w

std::string RigPath(const std::string& name) { return std::string(OSTROD_TEST_RIGS) + "/" + name; }

double Extent(const std::vector<Point3>& points) {
    Point3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const Point3& p : points) {
        for (std::size_t k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    return std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
}

double Distance(const Point3& a, const Point3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// How far apart two rotations are: 0 for the same, either sign.
double Apart(const Rotation& a, const Rotation& b) {
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    return 1 - std::fabs(dot);
}

Rotation Product(const Rotation& a, const Rotation& b) {
    return {
        a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Point3 Turned(const Rotation& q, const Point3& v) {
    const Rotation p = Product(Product(q, {v[0], v[1], v[2], 0}), {-q[0], -q[1], -q[2], q[3]});
    return {p[0], p[1], p[2]};
}

// ---- what the glTF file says ------------------------------------------------------------------

struct Joint {
    std::string name;
    int parent;  // index, the nearest joint above; -1 for a root joint
    Point3 head;
    Rotation rotation;
    std::string map;  // its weight map's name, for an imported one
};

// A point and its weights, by joint as an index into the joints.
struct Weighed {
    Point3 place;
    std::map<int, double> weights;
};

struct Rig {
    std::vector<Joint> joints;    // depth first in file order
    std::vector<Weighed> points;  // a mesh's vertices of one place and one weight once
};

// The weights are every set's: JOINTS_0 and WEIGHTS_0, JOINTS_1 and WEIGHTS_1 and on.
Rig ReadGltf(const std::string& path) {
    const test_support::GltfFile file(path);
    const test_support::GltfNodes nodes = test_support::NodesOf(file);
    const std::vector<test_support::GltfSkinnedMesh> meshes = test_support::SkinnedMeshesOf(file, nodes);
    std::map<int, test_support::Matrix> frames;
    for (const auto& mesh : meshes)
        for (std::size_t j = 0; j < mesh.joints.size(); ++j) frames.emplace(mesh.joints[j], mesh.frames[j]);
    Rig rig;
    std::map<int, int> jointOf;
    for (const int node : nodes.order) {
        const auto frame = frames.find(node);
        if (frame == frames.end()) continue;
        int above = nodes.parent[std::size_t(node)];
        while (above >= 0 && !frames.count(above)) above = nodes.parent[std::size_t(above)];
        jointOf[node] = int(rig.joints.size());
        rig.joints.push_back(Joint{file.Json()["nodes"][std::size_t(node)].value("name", ""),
                                   above < 0 ? -1 : jointOf.at(above), test_support::Place(frame->second),
                                   test_support::RotationOf(frame->second), ""});
    }
    for (const auto& mesh : meshes) {
        std::set<std::tuple<Point3, std::map<int, double>>> seen;  // by the file's own numbers
        for (const auto& vertex : mesh.vertices) {
            std::map<int, double> weights;
            for (const auto& set : vertex.weights)
                for (const auto& [node, weight] : set) weights[jointOf.at(node)] += weight;
            const Point3 own{vertex.own[0] + 0.0, vertex.own[1] + 0.0, vertex.own[2] + 0.0};  // -0 as 0
            if (seen.emplace(own, weights).second) rig.points.push_back(Weighed{vertex.position, weights});
        }
    }
    return rig;
}

// ---- what the import made ---------------------------------------------------------------------

// The joints from the Ostrods, in their order (a joint's Ostrods follow each other, from one
// point), each Ostrod's parent the joint whose Ostrod ends where it starts; the points that no
// Ostrod names, with their weights; all in metres and +Y up through the rig's space.
Rig ReadImport(const modeler::Mesh& mesh) {
    Rig rig;
    std::optional<rig::RigSpace> space;
    std::set<PointId> ostrodPoints;
    std::map<PointId, int> endsOf;  // a tip's point: the joint whose Ostrod ends there
    PointId last = 0;
    const auto metres = [&](const Vec3& p) {
        const double s = space ? space->metresPerUnit : 1;
        const rig::Quaternion q = space ? space->toMetresYUp : rig::Quaternion{};
        return Turned({q.x, q.y, q.z, q.w}, {p.x * s, p.y * s, p.z * s});
    };
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        if (polygon.type != kOstrodType) continue;
        space = rig::ReadRigSpace(polygon.tags.at(rig::kRigSpaceTag));
        const PointId start = polygon.points.at(0);
        ostrodPoints.insert(polygon.points.begin(), polygon.points.end());
        if (rig.joints.empty() || start != last) {
            const auto frame = polygon.tags.find(rig::kBindFrameTag);
            const rig::Quaternion q =
                frame == polygon.tags.end() ? rig::Quaternion{} : *rig::ReadBindFrame(frame->second);
            const auto parent = endsOf.find(start);
            const auto map = polygon.tags.find(kWeightMapTag);
            rig.joints.push_back(Joint{polygon.tags.at(kNameTag),
                                       parent == endsOf.end() ? -1 : parent->second,
                                       metres(mesh.FindPoint(start)->position),
                                       {q.x, q.y, q.z, q.w},
                                       map == polygon.tags.end() ? "" : map->second});
            last = start;
        }
        endsOf[polygon.points.at(1)] = int(rig.joints.size()) - 1;
    }
    for (Joint& joint : rig.joints) {
        const rig::Quaternion q = space ? space->toMetresYUp : rig::Quaternion{};
        joint.rotation = Product({q.x, q.y, q.z, q.w}, joint.rotation);
    }
    std::map<std::string, int> jointOfMap;
    for (std::size_t j = 0; j < rig.joints.size(); ++j)
        if (!rig.joints[j].map.empty()) jointOfMap.emplace(rig.joints[j].map, int(j));
    std::map<PointId, std::map<int, double>> weights;
    for (const modeler::WeightMap& map : mesh.WeightMaps())
        for (const modeler::Weight& weight : map.weights)
            weights[weight.point][jointOfMap.at(map.name)] = weight.weight;
    for (const modeler::Point& point : mesh.Points())
        if (!ostrodPoints.count(point.id)) rig.points.push_back(Weighed{metres(point.position), weights[point.id]});
    return rig;
}

// ---- the comparison ---------------------------------------------------------------------------

// Each joint of the file found in the import: in the same order where the names follow in it, by
// name where they do not (Blender saves a rig's bones in an order of its own).
std::vector<int> Matched(const Rig& file, const Rig& imported) {
    std::vector<int> found(file.joints.size(), -1);
    bool inOrder = file.joints.size() == imported.joints.size();
    for (std::size_t j = 0; inOrder && j < file.joints.size(); ++j)
        inOrder = file.joints[j].name == imported.joints[j].name;
    for (std::size_t j = 0; j < file.joints.size(); ++j) {
        if (inOrder) {
            found[j] = int(j);
            continue;
        }
        for (std::size_t i = 0; i < imported.joints.size(); ++i)
            if (imported.joints[i].name == file.joints[j].name) found[j] = int(i);
    }
    return found;
}

// Where each of the file's points is among the imported ones: at its place within the tolerance,
// with its weights within 1e-6 by the matched joints; each imported point found once.
void ExpectSamePoints(const Rig& file, const Rig& imported, const std::vector<int>& match, double tolerance) {
    ASSERT_EQ(imported.points.size(), file.points.size());
    std::vector<char> taken(imported.points.size(), 0);
    for (const Weighed& point : file.points) {
        std::map<int, double> expected;
        for (const auto& [joint, weight] : point.weights) expected[match[std::size_t(joint)]] = weight;
        bool found = false;
        for (std::size_t i = 0; i < imported.points.size() && !found; ++i) {
            const Weighed& candidate = imported.points[i];
            if (taken[i] || Distance(candidate.place, point.place) > tolerance) continue;
            if (candidate.weights.size() != expected.size()) continue;
            bool same = true;
            for (const auto& [joint, weight] : expected) {
                const auto at = candidate.weights.find(joint);
                same = same && at != candidate.weights.end() && std::fabs(at->second - weight) <= 1e-6;
            }
            if (same) {
                taken[i] = 1;
                found = true;
            }
        }
        EXPECT_TRUE(found) << "no point at " << point.place[0] << " " << point.place[1] << " " << point.place[2]
                           << " with its " << expected.size() << " weights";
    }
}

struct MadeRig {
    const char* file;  // imported
    const char* gltf;  // what it is made from, read on its own
};

void PrintTo(const MadeRig& rig, std::ostream* out) { *out << rig.file; }

// The bones of the glTF rigs point along their Y axes to their children, as Blender makes bones,
// so Blender keeps their rotations in the FBX files it saves of them.
const MadeRig kMadeRigs[] = {
    {"armature-turned.glb", "armature-turned.glb"},     {"armature-moved.gltf", "armature-moved.gltf"},
    {"two-characters.gltf", "two-characters.gltf"},     {"armature-turned.fbx", "armature-turned.glb"},
    {"armature-turned-zup.fbx", "armature-turned.glb"}, {"armature-turned-metres.fbx", "armature-turned.glb"},
    {"armature-moved.fbx", "armature-moved.gltf"},
};

// The host program opens the rig and saves it, untouched; what it saved.
class HostOpens : public ScratchFolder {
protected:
    Rig Opened(const std::string& rig) {
        const test_support::Outcome run =
            test_support::RunProgram({.argv = {OSTROD_HOST, RigPath(rig), "--script", Write("close.script", "close\n"),
                                               "--out", Path("rig.json")}});
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadImport(meshjson::ReadMeshFile(Path("rig.json")));
    }
};

class MadeRigs : public HostOpens, public ::testing::WithParamInterface<MadeRig> {};

TEST_P(MadeRigs, ComeInWithTheFilesJointsPlacesRotationsAndWeightsInMetresYUp) {
    const MadeRig& made = GetParam();
    const Rig file = ReadGltf(RigPath(made.gltf));
    const Rig imported = Opened(made.file);
    std::vector<Point3> heads;
    for (const Joint& joint : file.joints) heads.push_back(joint.head);
    const double tolerance = 1e-6 * Extent(heads);
    ASSERT_EQ(imported.joints.size(), file.joints.size());
    const std::vector<int> match = Matched(file, imported);
    for (std::size_t j = 0; j < file.joints.size(); ++j) {
        const Joint& want = file.joints[j];
        ASSERT_GE(match[j], 0) << want.name << " is not among the joints";
        const Joint& got = imported.joints[std::size_t(match[j])];
        EXPECT_EQ(got.parent, want.parent < 0 ? -1 : match[std::size_t(want.parent)]) << want.name;
        EXPECT_LE(Distance(got.head, want.head), tolerance)
            << want.name << " at " << got.head[0] << " " << got.head[1] << " " << got.head[2];
        EXPECT_LE(Apart(got.rotation, want.rotation), 1e-12) << want.name;
    }
    ExpectSamePoints(file, imported, match, tolerance);
}

std::string RigName(const ::testing::TestParamInfo<MadeRig>& rig) { return CaseName(rig.param.file); }

INSTANTIATE_TEST_SUITE_P(Import, MadeRigs, ::testing::ValuesIn(kMadeRigs), RigName);

// The chain of six links stands from the origin up 1.2 m; the strip's first vertex, at the origin
// and 5 cm to the side, is weighed by every link, the others each by the link at their height.
class ManyWeights : public HostOpens {};

TEST_F(ManyWeights, APointWeighedByMoreJointsThanGltfHoldsKeepsEveryWeight) {
    const Rig imported = Opened("many-weights.fbx");
    ASSERT_EQ(imported.joints.size(), 6u);
    for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_EQ(imported.joints[j].name, "Link" + std::to_string(j));
        EXPECT_LE(Distance(imported.joints[j].head, {0, 0.2 * double(j), 0}), 1e-6) << j;
    }
    const std::vector<double> all{0.3, 0.2, 0.15, 0.15, 0.125, 0.075};
    std::size_t wholly = 0;
    for (const Weighed& point : imported.points) {
        if (point.weights.size() == 1 && std::fabs(point.weights.begin()->second - 1) <= 1e-6) {
            ++wholly;
            continue;
        }
        EXPECT_LE(Distance(point.place, {-0.05, 0, 0}), 1e-6);
        ASSERT_EQ(point.weights.size(), all.size());
        for (std::size_t j = 0; j < all.size(); ++j) EXPECT_NEAR(point.weights.at(int(j)), all[j], 1e-6) << j;
    }
    EXPECT_EQ(wholly, 13u);
}

}  // namespace
}  // namespace import_test
