// Rigs made elsewhere go out as glTF and come back through our own import as they went: each
// package rig with a skin or a skeleton, and the rigs made for the tests, imported, exported (held
// to the validator), imported again, give the same joint tree (names, parents, every branch and
// end), the same heads in metres with +Y up (to a millionth of the rig's size), the same bind
// rotations, and for every point its four largest weights, made to sum to 1 (to 1e-6, as they
// pass through 32-bit floats). And a rig edited in the window (a joint re-parented, one branch of
// a joint detached, a joint renamed, a weight map named another or none) comes back with that edit
// as the export's rules say, and nothing else changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/gltf/frame_math.h"
#include "formats/gltf/gltf_export.h"
#include "formats/gltf/nearest_ostrod.h"
#include "formats/gltf/rig_skeleton.h"
#include "formats/import/assimp_import.h"
#include "formats/meshjson/mesh_file.h"
#include "plugin/abi/ostrod_vocabulary.h"
#include "tests/support/gltf_validator.h"
#include "tests/support/process.h"
#include "tests/support/test_folder.h"

namespace gltf {
namespace {

constexpr double kPlaceTolerance = 1e-6;  // of the rig's size
constexpr double kTurnTolerance = 1e-6;
constexpr double kWeightTolerance = 1e-6;

using Weights = std::map<std::string, double>;  // by joint name: names are unique in the file

// A point of a face (a vertex, once exported): where it is, and its weights.
struct Weighed {
    Vec3 place;
    Weights weights;
};

struct JointView {
    std::string parent;  // "" for a root joint
    Vec3 head{};
    Matrix3 turn{};
    std::vector<Vec3> ends;  // the tips of its Ostrods from which nothing hangs
};

// A rig as the export and a rigger see it, in metres with +Y up: its joints by name, the shape of
// their tree, and every point of its faces with its four largest weights, made to sum to 1 (one that
// no joint weighs bound to the nearest Ostrod's joint).
struct RigView {
    std::map<std::string, JointView> joints;
    std::string shape;  // "Hips(Spine(Spine_end), Hips_end)"
    std::vector<Weighed> points;
    double size = 1;  // the extent of the joints' heads; of the points where they stand in one place
};

std::string Shape(const Skeleton& skeleton, std::size_t joint) {
    const SkeletonJoint& j = skeleton.joints[joint];
    std::string shape = j.name;
    if (j.children.empty()) return shape;
    shape += "(";
    for (std::size_t i = 0; i < j.children.size(); ++i) {
        const std::size_t child = j.children[i];
        shape += (i > 0 ? ", " : "") +
                 (child >= Skeleton::kEnd ? skeleton.ends[child - Skeleton::kEnd].name : Shape(skeleton, child));
    }
    return shape + ")";
}

double Extent(const std::vector<Vec3>& places) {
    if (places.empty()) return 0;
    Vec3 least = places[0], most = places[0];
    for (const Vec3& p : places) {
        least = {std::min(least.x, p.x), std::min(least.y, p.y), std::min(least.z, p.z)};
        most = {std::max(most.x, p.x), std::max(most.y, p.y), std::max(most.z, p.z)};
    }
    const Vec3 extent = Subtract(most, least);
    return std::sqrt(Dot(extent, extent));
}

RigView ViewOf(const modeler::Mesh& mesh) {
    const Skeleton skeleton = FindSkeleton(mesh);
    RigView view;
    Quaternion toFile;
    double metres = 1;
    if (skeleton.space) {
        toFile = Normalized(skeleton.space->toMetresYUp);
        metres = skeleton.space->metresPerUnit;
    }
    const auto inFile = [&](PointId id) { return Rotate(toFile, Scale(mesh.FindPoint(id)->position, metres)); };
    std::vector<Vec3> heads;
    for (std::size_t j = 0; j < skeleton.joints.size(); ++j) {
        const SkeletonJoint& joint = skeleton.joints[j];
        JointView& seen = view.joints[joint.name];
        seen.parent = joint.parent == kNoJoint ? "" : skeleton.joints[joint.parent].name;
        seen.head = inFile(joint.start);
        seen.turn = RotationMatrix(joint.rotation ? Normalized(Product(toFile, *joint.rotation)) : Quaternion{});
        heads.push_back(seen.head);
        if (joint.parent == kNoJoint) view.shape += (view.shape.empty() ? "" : ", ") + Shape(skeleton, j);
    }
    for (const SkeletonEnd& end : skeleton.ends)
        view.joints[skeleton.joints[end.joint].name].ends.push_back(inFile(end.tip));

    const std::vector<modeler::Point>& points = mesh.Points();
    const auto placeOf = [&](PointId id) { return std::size_t(mesh.FindPoint(id) - points.data()); };
    std::vector<char> onFace(points.size(), 0);
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        if (polygon.type == kOstrodType || polygon.points.size() < 3) continue;
        for (const PointId id : polygon.points) onFace[placeOf(id)] = 1;
    }
    view.size = Extent(heads);
    if (!(view.size > 0)) {
        std::vector<Vec3> all;
        for (const modeler::Point& point : points) all.push_back(inFile(point.id));
        view.size = Extent(all) > 0 ? Extent(all) : 1;
    }
    if (skeleton.joints.empty()) return view;
    std::vector<std::map<std::size_t, double>> byPoint(points.size());
    for (std::size_t j = 0; j < skeleton.joints.size(); ++j) {
        if (skeleton.joints[j].weights == nullptr) continue;
        for (const modeler::Weight& entry : skeleton.joints[j].weights->weights)
            if (entry.weight > 0 && mesh.FindPoint(entry.point) != nullptr)
                byPoint[placeOf(entry.point)][j] = entry.weight;
    }
    const std::vector<OstrodLine> lines = OstrodLines(mesh, skeleton);
    for (std::size_t p = 0; p < points.size(); ++p) {
        if (!onFace[p]) continue;
        std::vector<std::pair<double, std::size_t>> ranked;  // largest first, equal ones in the joints' order
        for (const auto& [joint, weight] : byPoint[p]) ranked.push_back({-weight, joint});
        std::sort(ranked.begin(), ranked.end());
        if (ranked.size() > 4) ranked.resize(4);
        if (ranked.empty()) ranked.push_back({-1.0, NearestOstrodByScan(lines, points[p].position)});
        double sum = 0;
        for (const auto& [weight, joint] : ranked) sum -= weight;
        Weights kept;
        for (const auto& [weight, joint] : ranked) kept[skeleton.joints[joint].name] = -weight / sum;
        view.points.push_back({inFile(points[p].id), kept});
    }
    return view;
}

bool Near(const Vec3& a, const Vec3& b, double within) {
    return Dot(Subtract(a, b), Subtract(a, b)) <= within * within;
}

bool SameTurn(const Matrix3& a, const Matrix3& b) {
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::fabs(a[r][c] - b[r][c]) > kTurnTolerance) return false;
    return true;
}

bool SameWeights(const Weights& a, const Weights& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [joint, weight] : a) {
        const auto found = b.find(joint);
        if (found == b.end() || std::fabs(found->second - weight) > kWeightTolerance) return false;
    }
    return true;
}

std::string Described(const Weighed& point) {
    std::string text = "at " + std::to_string(point.place.x) + " " + std::to_string(point.place.y) + " " +
                       std::to_string(point.place.z) + " {";
    for (const auto& [joint, weight] : point.weights) text += " " + joint + ":" + std::to_string(weight);
    return text + " }";
}

// The points of `before` that have no point of `after` within `near` of them weighed alike, each
// point of `after` matched once.
std::vector<std::string> Unmatched(const std::vector<Weighed>& before, const std::vector<Weighed>& after, double near) {
    std::map<std::array<long long, 3>, std::vector<std::size_t>> cells;
    const auto cellOf = [near](const Vec3& p) {
        return std::array<long long, 3>{std::llround(p.x / near), std::llround(p.y / near), std::llround(p.z / near)};
    };
    for (std::size_t i = 0; i < after.size(); ++i) cells[cellOf(after[i].place)].push_back(i);
    std::vector<char> taken(after.size(), 0);
    std::vector<std::string> unmatched;
    for (const Weighed& point : before) {
        const std::array<long long, 3> at = cellOf(point.place);
        bool found = false;
        for (long long dx = -1; dx <= 1 && !found; ++dx)
            for (long long dy = -1; dy <= 1 && !found; ++dy)
                for (long long dz = -1; dz <= 1 && !found; ++dz) {
                    const auto cell = cells.find({at[0] + dx, at[1] + dy, at[2] + dz});
                    if (cell == cells.end()) continue;
                    for (const std::size_t i : cell->second) {
                        if (taken[i] || !Near(after[i].place, point.place, near) ||
                            !SameWeights(point.weights, after[i].weights))
                            continue;
                        taken[i] = 1;
                        found = true;
                        break;
                    }
                }
        if (!found) unmatched.push_back(Described(point));
    }
    return unmatched;
}

// What differs between two views, a line each: joints gone or new, a parent, a head, a turn or the
// ends of a joint of both, the tree's shape, and how many points are weighed otherwise.
std::set<std::string> Differences(const RigView& before, const RigView& after) {
    std::set<std::string> differ;
    const double near = kPlaceTolerance * before.size;
    for (const auto& [name, joint] : before.joints) {
        const auto found = after.joints.find(name);
        if (found == after.joints.end()) {
            differ.insert(name + ": gone");
            continue;
        }
        const JointView& now = found->second;
        if (now.parent != joint.parent) differ.insert(name + ": parent " + joint.parent + " -> " + now.parent);
        if (!Near(now.head, joint.head, near)) differ.insert(name + ": moved");
        if (!SameTurn(now.turn, joint.turn)) differ.insert(name + ": turned");
        if (now.ends.size() != joint.ends.size()) {
            differ.insert(name + ": ends " + std::to_string(joint.ends.size()) + " -> " +
                          std::to_string(now.ends.size()));
            continue;
        }
        for (std::size_t e = 0; e < joint.ends.size(); ++e)
            if (!Near(now.ends[e], joint.ends[e], near)) differ.insert(name + ": ends moved");
    }
    for (const auto& [name, joint] : after.joints)
        if (!before.joints.contains(name)) differ.insert(name + ": new");
    if (after.shape != before.shape) differ.insert("shape");
    if (after.points.size() != before.points.size()) differ.insert("vertices");
    else if (const std::size_t otherwise = Unmatched(before.points, after.points, near).size(); otherwise > 0)
        differ.insert("points weighed otherwise");
    return differ;
}

void ExpectSameRig(const RigView& before, const RigView& after, const std::string& name) {
    EXPECT_EQ(after.shape, before.shape) << name;
    for (const std::string& difference : Differences(before, after)) ADD_FAILURE() << name << ": " << difference;
    const std::vector<std::string> otherwise = Unmatched(before.points, after.points, kPlaceTolerance * before.size);
    if (!otherwise.empty())
        ADD_FAILURE() << name << ": " << otherwise.size() << " of " << before.points.size()
                      << " points have no point weighed alike where they were; the first " << otherwise[0];
}

modeler::Mesh Imported(const std::string& path) { return importer::ImportHere(path).mesh; }

struct Rig {
    const char* name;
    std::string path;
};

const std::string kModels = "/usr/share/assimp/models/";
const std::string kRigs = std::string(OSTROD_TEST_RIGS) + "/";

std::vector<Rig> Rigs() {
    return {
        {"huesitos FBX", kModels + "FBX/huesitos.fbx"},
        {"an FBX animated skeleton", kModels + "FBX/animation_with_skeleton.fbx"},
        {"glTF's simple skin", kModels + "glTF2/simple_skin/simple_skin.gltf"},
        {"Wuson SMD", kModels + "SMD/WusonSMD.smd"},
        {"a DirectX animation", kModels + "X/anim_test.x"},
        {"an MD5 cube", kModels + "MD5/SimpleCube.md5mesh"},
        {"a Collada nested animation", kModels + "Collada/box_nested_animation.dae"},
        {"a BVH motion capture", kModels + "BVH/01_01.bvh"},
        {"a BVH with toes", kModels + "BVH/Boxing_Toes.bvh"},
        {"an armature turned and scaled, glb", kRigs + "armature-turned.glb"},
        {"an armature moved, turned and scaled, gltf", kRigs + "armature-moved.gltf"},
        {"two characters of one set of names, seams, six weights", kRigs + "two-characters.gltf"},
        {"an armature turned, FBX in centimetres", kRigs + "armature-turned.fbx"},
        {"an armature turned, FBX Z up", kRigs + "armature-turned-zup.fbx"},
        {"an armature turned, FBX in metres", kRigs + "armature-turned-metres.fbx"},
        {"an armature moved, FBX", kRigs + "armature-moved.fbx"},
        {"more than four weights, FBX", kRigs + "many-weights.fbx"},
    };
}

class RoundTrip : public test_support::GltfFolder {};

TEST_F(RoundTrip, ARigGoesOutAsGlbAndComesBackAsItWent) {
    int taken = 0;
    for (const Rig& rig : Rigs()) {
        const modeler::Mesh original = Imported(rig.path);
        const GltfFile file = ExportGltf(original, Container::Binary);
        const std::string& glb =
            Validated(Write("rig-" + std::to_string(++taken) + ".glb", file.document + file.buffer));
        const RigView before = ViewOf(original);
        ASSERT_FALSE(before.joints.empty()) << rig.name << ": no joints to take round";
        ExpectSameRig(before, ViewOf(Imported(glb)), rig.name);
    }
}

// The place of the tip of the first Ostrod of that name, in metres with +Y up.
Vec3 TipOf(const modeler::Mesh& mesh, const std::string& name) {
    const Skeleton skeleton = FindSkeleton(mesh);
    const Quaternion toFile = skeleton.space ? Normalized(skeleton.space->toMetresYUp) : Quaternion{};
    const double metres = skeleton.space ? skeleton.space->metresPerUnit : 1;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        const auto tag = polygon.tags.find(kNameTag);
        if (polygon.type == kOstrodType && tag != polygon.tags.end() && tag->second == name)
            return Rotate(toFile, Scale(mesh.FindPoint(polygon.points[1])->position, metres));
    }
    ADD_FAILURE() << "no Ostrod " << name;
    return {};
}

struct Edit {
    const char* name;
    std::string rig;
    std::string script;
    std::set<std::string> differences;  // from the rig as it came in, to the rig as it comes back
    // What else the rules say of the edit, from the rig before and after.
    std::function<void(const modeler::Mesh&, const RigView&, const RigView&)> check = {};
};

class EditedRig : public test_support::GltfFolder {
protected:
    // The session's mesh, written as mesh JSON and as glb by two runs of one script, each edit's
    // files of their own; answers the two paths.
    std::pair<std::string, std::string> Session(const Edit& edit) {
        const std::string script = Write("edit.script", edit.script + "close\n");
        const std::string stem = Path("edited-" + std::to_string(++edits_));
        for (const char* extension : {".json", ".glb"}) {
            const test_support::Outcome run =
                test_support::RunProgram({.argv = {OSTROD_HOST, "--module", OSTROD_MODULE, edit.rig, "--script", script,
                                                   "--out", stem + extension}});
            EXPECT_EQ(run.status, 0) << edit.name << ": " << run.err;
        }
        return {stem + ".json", Validated(stem + ".glb")};
    }

private:
    int edits_ = 0;
};

TEST_F(EditedRig, ComesBackWithItsEditAsTheRulesSayAndNothingElseChanged) {
    const std::string turned = kRigs + "armature-turned.glb";
    const Edit edits[] = {
        {"a leg re-parented onto the head",
         turned,
         "drag \"UpLeg.L\" onto \"Head\"\n",
         // The leg moves rigidly to the head's tip; the hips' branch to it now ends there.
         {"UpLeg.L: parent Hips -> Head", "UpLeg.L: moved", "Leg.L: moved", "Foot.L: moved", "Foot.L: ends moved",
          "Head: ends 1 -> 0", "Hips: ends 0 -> 1", "shape"},
         [](const modeler::Mesh& original, const RigView& before, const RigView& after) {
             const Vec3 offset = Subtract(TipOf(original, "Head"), before.joints.at("UpLeg.L").head);
             for (const char* joint : {"UpLeg.L", "Leg.L", "Foot.L"})
                 EXPECT_TRUE(Near(after.joints.at(joint).head, Add(before.joints.at(joint).head, offset),
                                  kPlaceTolerance * before.size))
                     << joint << " moved with the leg";
             EXPECT_TRUE(Near(after.joints.at("Hips").ends.at(0), before.joints.at("UpLeg.L").head,
                              kPlaceTolerance * before.size))
                 << "the hips' branch ends where the leg was";
         }},
        {"a joint renamed",
         turned,
         "double-click \"Spine\" 0\ntype \"Chest\"\npress OK\n",
         {"Spine: gone", "Chest: new", "Head: parent Spine -> Chest", "shape", "points weighed otherwise"},
         [](const modeler::Mesh&, const RigView& before, const RigView& after) {
             const JointView& spine = before.joints.at("Spine");
             const JointView& chest = after.joints.at("Chest");
             EXPECT_EQ(chest.parent, spine.parent);
             EXPECT_TRUE(Near(chest.head, spine.head, kPlaceTolerance * before.size) &&
                         SameTurn(chest.turn, spine.turn));
             // The points the spine weighed, the chest weighs: its map is the spine's still.
             RigView renamed = before;
             for (Weighed& point : renamed.points)
                 if (const auto found = point.weights.find("Spine"); found != point.weights.end()) {
                     point.weights["Chest"] = found->second;
                     point.weights.erase(found);
                 }
             EXPECT_TRUE(Unmatched(renamed.points, after.points, kPlaceTolerance * before.size).empty());
         }},
        {"a weight map named another joint's",
         turned,
         "double-click \"UpLeg.L\" 1\ntype \"UpLeg.R\"\npress OK\n",
         {"points weighed otherwise"},
         // The left leg comes first in the skin, so it takes the right leg's map: the right leg
         // weighs nothing, and the points the right leg's map weighs, the left leg weighs.
         [](const modeler::Mesh&, const RigView& before, const RigView& after) {
             std::vector<Weighed> taken;
             for (const Weighed& point : before.points)
                 if (point.weights.contains("UpLeg.R")) taken.push_back(point);
             std::size_t weighed = 0;
             for (const Weighed& point : after.points) {
                 EXPECT_FALSE(point.weights.contains("UpLeg.R")) << Described(point);
                 for (const Weighed& was : taken)
                     weighed += Near(point.place, was.place, kPlaceTolerance * before.size) &&
                                point.weights.contains("UpLeg.L");
             }
             EXPECT_EQ(weighed, taken.size());
         }},
        {"a weight map named that names no map",
         turned,
         "double-click \"Leg.L\" 1\ntype \"nothing\"\npress OK\n",
         {"points weighed otherwise"},
         // The leg weighs nothing: it binds only the points no joint weighs now, wholly, as the
         // joint nearest to them.
         [](const modeler::Mesh&, const RigView&, const RigView& after) {
             for (const Weighed& point : after.points) {
                 if (point.weights.contains("Leg.L")) {
                     EXPECT_EQ(point.weights.size(), 1u) << Described(point);
                 }
             }
         }},
        {"one branch of a joint of several detached",
         kModels + "FBX/huesitos.fbx",
         "drag 6 top\n",
         // The branch starts a joint of its own where the joint stands, named apart, turned as the
         // joint is; it names no map, so it weighs nothing, and the joint keeps its own.
         {"Bone.009: new", "Bone.003: parent Bone.001 -> Bone.009", "shape"},
         [](const modeler::Mesh&, const RigView& before, const RigView& after) {
             const JointView& apart = after.joints.at("Bone.009");
             EXPECT_EQ(apart.parent, "") << "a root joint";
             EXPECT_TRUE(Near(apart.head, before.joints.at("Bone.001").head, kPlaceTolerance * before.size));
             EXPECT_TRUE(SameTurn(apart.turn, before.joints.at("Bone.001").turn));
         }},
    };
    for (const Edit& edit : edits) {
        const modeler::Mesh original = Imported(edit.rig);
        const auto [json, glb] = Session(edit);
        const RigView before = ViewOf(original);
        const RigView after = ViewOf(Imported(glb));
        // The file holds the edited mesh as the export's rules make it ...
        ExpectSameRig(ViewOf(meshjson::ReadMeshFile(json)), after, edit.name);
        // ... which differs from the rig as it came in by the edit alone.
        EXPECT_EQ(Differences(before, after), edit.differences) << edit.name;
        if (edit.check) edit.check(original, before, after);
    }
}

}  // namespace
}  // namespace gltf
