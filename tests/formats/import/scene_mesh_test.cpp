// An imported scene as the host's mesh, on scenes made in code: world positions and joined
// vertices, face types, the joints a scene's bones or its animation name and the Ostrods they
// become, the notices, the scenes that are refused, and a chain deeper than any recursion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/import/mesh_wire.h"
#include "formats/import/scene_mesh.h"
#include "formats/meshjson/mesh_file.h"
#include "formats/rig/rig_frame.h"
#include "standins/mesh/mesh.h"
#include "tests/formats/import/answer_of_model.h"
#include "tests/formats/import/import_fixture.h"
#include "tests/formats/import/scene_builder.h"

namespace import_test {
namespace {

using importer::ImportedModel;
using importer::MeshFromScene;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "x y z | x y z": the points in scan order.
std::string PointsOf(const modeler::Mesh& mesh) {
    std::string text;
    for (const modeler::Point& point : mesh.Points()) {
        const Vec3& p = point.position;
        text += (text.empty() ? "" : " | ") + Number(p.x) + " " + Number(p.y) + " " + Number(p.z);
    }
    return text;
}

// Each point's place in scan order, by its id.
std::map<PointId, std::size_t> PointIndex(const modeler::Mesh& mesh) {
    std::map<PointId, std::size_t> index;
    for (const modeler::Point& point : mesh.Points()) index.emplace(point.id, index.size());
    return index;
}

// "FACE 0 1 2 | BONE 3 4 BONE=hip PART=hip": the polygons in scan order, points by index; the
// rig's frames and space, on every Ostrod, are left to a test of their own.
std::string PolygonsOf(const modeler::Mesh& mesh) {
    const std::map<PointId, std::size_t> index = PointIndex(mesh);
    std::string text;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        text += (text.empty() ? "" : " | ") + modeler::TagText(polygon.type);
        for (const PointId point : polygon.points) text += " " + std::to_string(index.at(point));
        for (const auto& [tag, value] : polygon.tags)
            if (tag != rig::kBindFrameTag && tag != rig::kRigSpaceTag)
                text += " " + modeler::TagText(tag) + "=" + value;
    }
    return text;
}

// "hip: 0=1 1=0.5 | spine: 1=0.5": each weight map's name and entries, points by index.
std::string WeightMapsOf(const modeler::Mesh& mesh) {
    const std::map<PointId, std::size_t> index = PointIndex(mesh);
    std::string text;
    for (const modeler::WeightMap& map : mesh.WeightMaps()) {
        text += (text.empty() ? "" : " | ") + map.name + ":";
        for (const modeler::Weight& weight : map.weights)
            text += " " + std::to_string(index.at(weight.point)) + "=" + Number(weight.weight);
    }
    return text;
}

std::string NoticesOf(const ImportedModel& model) {
    std::string text;
    for (const std::string& notice : model.notices) text += (text.empty() ? "" : "; ") + notice;
    return text;
}

const std::vector<aiVector3D> kTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST(SceneMesh, VerticesBecomeWorldPointsJoinedWithinEachMeshShownByEachNode) {
    SceneBuilder scene;
    const int body = scene.Node("body", SceneBuilder::kRoot, {10, 0, 0}, 2);
    const int arm = scene.Node("arm", body, {0, 5, 0});
    // Vertex 3 repeats vertex 1 and vertex 4 is vertex 0 with -0: both join.
    const int a = scene.Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {-0.0f, 0, 0}}, {{0, 1, 2}, {3, 4}, {2}});
    const int b = scene.Mesh({{1, 0, 0}}, {{0}});
    scene.Show(body, a);
    scene.Show(arm, a);
    scene.Show(arm, b);
    const ImportedModel model = MeshFromScene(scene.Scene());
    EXPECT_EQ(PointsOf(model.mesh), "10 0 0 | 12 0 0 | 10 2 0 | 10 10 0 | 12 10 0 | 10 12 0 | 12 10 0");
    EXPECT_EQ(PolygonsOf(model.mesh), "FACE 0 1 2 | LINE 1 0 | VRTX 2 | FACE 3 4 5 | LINE 4 3 | VRTX 5 | VRTX 6");
    EXPECT_EQ(NoticesOf(model), "no joints found");
}

// "FACE RIGS=0.01 0 0 0 1 | LINE": the polygons' types and every tag, Ostrods left out.
std::string NonOstrodTagsOf(const modeler::Mesh& mesh) {
    std::string text;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        if (polygon.type == kOstrodType) continue;
        text += (text.empty() ? "" : " | ") + modeler::TagText(polygon.type);
        for (const auto& [tag, value] : polygon.tags) text += " " + modeler::TagText(tag) + "=" + value;
    }
    return text;
}

// A model without joints has no Ostrod to keep the space its reader left: its first polygon keeps
// it, whatever its type, and no other polygon has a tag; a space of metres with +Y up, which a
// mesh without one is in, is left unsaid. (An FBX file that says nothing is in FBX's own
// centimetres.)
TEST(SceneMesh, AModelWithoutJointsKeepsItsSpaceOnItsFirstPolygonOnly) {
    constexpr const char* kFbx = "Autodesk FBX Importer";
    const struct {
        const char* name;
        const char* reader;
        std::vector<std::vector<unsigned>> faces;
        const char* polygons;
    } cases[] = {
        {"a face first", kFbx, {{0, 1, 2}, {2, 1, 0}}, "FACE RIGS=0.01 0 0 0 1 | FACE"},
        {"a line first, past a face of no corners", kFbx, {{}, {0, 1}, {0, 1, 2}}, "LINE RIGS=0.01 0 0 0 1 | FACE"},
        {"a point alone", kFbx, {{2}}, "VRTX RIGS=0.01 0 0 0 1"},
        {"no polygon", kFbx, {}, ""},
        {"metres with +Y up", "glTF2 Importer", {{0, 1, 2}, {2, 1, 0}}, "FACE | FACE"},
    };
    for (const auto& c : cases) {
        SceneBuilder scene;
        scene.Reader(c.reader);
        scene.Show(scene.Node("prop"), scene.Mesh(kTriangle, c.faces));
        const ImportedModel model = MeshFromScene(scene.Scene());
        EXPECT_EQ(NonOstrodTagsOf(model.mesh), c.polygons) << c.name;
    }
}

// root > armature > hip > spine > head > head_end, hip > leg > foot; the cube shows the mesh.
struct Rig {
    SceneBuilder scene;
    int armature, hip, spine, head, leg, foot, cube, mesh;
    Rig() {
        armature = scene.Node("armature", SceneBuilder::kRoot, {0, 0, 0});
        hip = scene.Node("hip", armature, {0, 1, 0});
        spine = scene.Node("spine", hip, {0, 1, 0});
        head = scene.Node("head", spine, {0, 1, 0});
        scene.Node("head_end", head, {0, 1, 0});
        leg = scene.Node("leg", hip, {1, -1, 0});
        foot = scene.Node("foot", leg, {0, -1, 0});
        cube = scene.Node("cube");
        mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
        scene.Show(cube, mesh);
    }
    // A bone for the node, bound where the node stands.
    aiBone* Bone(const std::string& name, aiVector3D place, unsigned weights = 1, float weight = 1) {
        aiBone* bone = scene.Bone(mesh, name, weights, weight);
        SceneBuilder::BindAt(bone, place);
        return bone;
    }
    void BindAll() {
        Bone("hip", {0, 1, 0});
        Bone("spine", {0, 2, 0});
        Bone("head", {0, 3, 0}, 1, 0.0f);  // a weight of 0 only: no weight map
        Bone("leg", {1, 0, 0});
        Bone("foot", {1, -1, 0});
    }
};

TEST(SceneMesh, EachJointStartsAnOstrodToEachChildJointTheFirstWithItsWeightMapAndALeafOneToItsTip) {
    Rig rig;
    rig.BindAll();
    rig.scene.Bone(rig.mesh, "ghost");  // names no node
    rig.scene.Animate("cube");          // bones decide, animation does not
    const ImportedModel model = MeshFromScene(rig.scene.Scene());
    // The armature is no joint; head ends at its end leaf, foot as far on as it is from leg.
    EXPECT_EQ(PointsOf(model.mesh), "0 0 0 | 1 0 0 | 0 1 0 | 0 1 0 | 0 2 0 | 0 3 0 | 0 4 0 | 1 0 0 | 1 -1 0 | 1 -2 0");
    EXPECT_EQ(PolygonsOf(model.mesh),
              "FACE 0 1 2 | BONE 3 4 BNWT=hip BONE=hip PART=hip | BONE 3 7 BONE=hip PART=hip"
              " | BONE 4 5 BNWT=spine BONE=spine PART=spine | BONE 5 6 BONE=head PART=head"
              " | BONE 7 8 BNWT=leg BONE=leg PART=leg | BONE 8 9 BNWT=foot BONE=foot PART=foot");
    EXPECT_EQ(NoticesOf(model), "bones that name no node are left out: \"ghost\"");
    // The room asked for ahead of the answer: the mesh's face and two Ostrods for each of its 6
    // bones, which holds the 7 polygons made, and no points.
    const importer::WireRoom room = importer::RoomAhead(rig.scene.Scene());
    EXPECT_EQ(room.points, 0u);
    EXPECT_EQ(room.polygons, 13u);
}

// With joints the space is on every Ostrod, and the faces keep no tag.
TEST(SceneMesh, AModelWithJointsKeepsItsSpaceOnItsOstrodsAndNoneOnItsFaces) {
    Rig rig;
    rig.BindAll();
    rig.scene.Reader("Autodesk FBX Importer");
    const ImportedModel model = MeshFromScene(rig.scene.Scene());
    EXPECT_EQ(NonOstrodTagsOf(model.mesh), "FACE");
    for (const modeler::Polygon& polygon : model.mesh.Polygons()) {
        if (polygon.type != kOstrodType) continue;
        EXPECT_EQ(polygon.tags.at(rig::kRigSpaceTag), "0.01 0 0 0 1");
    }
}

// Vertex 3 is the mesh's last; the mesh is shown twice, so each map weighs the points of both.
TEST(SceneMesh, EachJointsWeightsAreTheWeightMapItsBnwtNamesAWeightOf0NoEntry) {
    Rig rig;
    rig.scene.Show(rig.armature, rig.mesh);
    const std::vector<aiVector3D> four{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    aiMesh* mesh = rig.scene.MeshAt(rig.mesh);
    delete[] mesh->mVertices;
    mesh->mNumVertices = 4;
    mesh->mVertices = new aiVector3D[4]{four[0], four[1], four[2], four[3]};
    SceneBuilder::Weigh(rig.Bone("hip", {0, 1, 0}), {{0, 1}, {1, 0.5f}, {2, 0}});
    SceneBuilder::Weigh(rig.Bone("spine", {0, 2, 0}), {{1, 0.5f}, {3, 0.25f}});
    SceneBuilder::Weigh(rig.Bone("spine", {0, 2, 0}), {{3, 0.25f}});  // a second bone of the node: summed
    SceneBuilder::Weigh(rig.Bone("head", {0, 3, 0}), {{2, 0}});       // only a 0: no map
    const ImportedModel model = MeshFromScene(rig.scene.Scene());
    EXPECT_EQ(WeightMapsOf(model.mesh), "hip: 0=1 1=0.5 4=1 5=0.5 | spine: 1=0.5 3=0.5 5=0.5 7=0.5");
    EXPECT_EQ(PolygonsOf(model.mesh).substr(PolygonsOf(model.mesh).find("BONE")),
              "BONE 8 9 BNWT=hip BONE=hip PART=hip | BONE 9 10 BNWT=spine BONE=spine PART=spine"
              " | BONE 10 11 BONE=head PART=head");
}

// The triangle shown twice and two joints, hip and spine, make 9 points (spine ends at a tip made
// for it), 4 polygons and 8 weights: as many of each as a mesh holds are taken, one more refused.
TEST(SceneMesh, AsManyPointsPolygonsAndWeightsAsAMeshHoldsAreTakenAndOneMoreRefused) {
    Rig rig;
    rig.scene.Show(rig.armature, rig.mesh);
    SceneBuilder::Weigh(rig.Bone("hip", {0, 1, 0}), {{0, 1}, {1, 0.5f}});
    SceneBuilder::Weigh(rig.Bone("spine", {0, 2, 0}), {{1, 0.5f}, {2, 0.25f}});
    const aiScene& scene = rig.scene.Scene();
    const ImportedModel model = MeshFromScene(scene);
    std::size_t weights = 0;
    for (const modeler::WeightMap& map : model.mesh.WeightMaps()) weights += map.weights.size();
    const meshjson::MeshLimits most{model.mesh.Points().size(), model.mesh.Polygons().size(), 4, weights};
    EXPECT_EQ(std::tuple(most.points, most.polygons, most.weights), std::tuple(9u, 4u, 8u));
    EXPECT_EQ(MeshFromScene(scene, most).mesh.Points().size(), most.points);
    const auto refusal = [&](meshjson::MeshLimits limits) {
        try {
            MeshFromScene(scene, limits);
        } catch (const problems::ProblemError& refused) {
            return std::string(refused.what());
        }
        return std::string("taken");
    };
    meshjson::MeshLimits fewer = most;
    --fewer.points;
    EXPECT_EQ(refusal(fewer), "more than 8 points");
    fewer = most;
    --fewer.polygons;
    EXPECT_EQ(refusal(fewer), "more than 3 polygons");
    fewer = most;
    --fewer.weights;
    EXPECT_EQ(refusal(fewer), "more than 7 weights");
}

// Vertices 0, 2 and 4 are at one place with one weight, 1 and 3 there with another, 5 and 6
// elsewhere with none.
TEST(SceneMesh, VerticesOfOnePositionAreOnePointOnlyWhereTheirWeightsAgree) {
    Rig rig;
    aiMesh* mesh = rig.scene.MeshAt(rig.mesh);
    delete[] mesh->mVertices;
    mesh->mNumVertices = 7;
    mesh->mVertices =
        new aiVector3D[7]{{0, 0, 0}, {0, 0, 0}, {-0.0f, 0, 0}, {0, 0, 0}, {0, 0, -0.0f}, {1, 0, 0}, {1, 0, 0}};
    SceneBuilder::Weigh(rig.Bone("hip", {0, 1, 0}), {{0, 1}, {1, 0.5f}, {2, 1}, {3, 0.5f}, {4, 1}});
    SceneBuilder::Weigh(rig.Bone("spine", {0, 2, 0}), {{1, 0.5f}, {3, 0.5f}});
    const ImportedModel model = MeshFromScene(rig.scene.Scene());
    EXPECT_EQ(PointsOf(model.mesh).substr(0, 23), "0 0 0 | 0 0 0 | 1 0 0 |");
    EXPECT_EQ(PolygonsOf(model.mesh).substr(0, 10), "FACE 0 1 0");
    EXPECT_EQ(WeightMapsOf(model.mesh), "hip: 0=1 1=0.5 | spine: 1=0.5");
}

// Hips twice, and a joint whose own name is the first free one; two unnamed joints; a name as long
// as a name may be, twice, cut before its last characters to make room, and not inside one. The
// maps come in the joints' order.
TEST(SceneMesh, JointsOfOneNameWeighMapsOfTheirOwnNamedApartOnlyTheFirstKeepingTheName) {
    // 1023 bytes; room for ".001" ends after byte 1019, inside the "é" of bytes 1019 and 1020.
    const std::string longest = std::string(1018, 'x') +
                                "\xC3\xA9"
                                "abc";
    const std::vector<std::string> names{"Hips", "Hips", "Hips.001", "", "", longest, longest};
    SceneBuilder scene;
    const int mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
    scene.Show(SceneBuilder::kRoot, mesh);
    for (std::size_t j = 0; j < names.size(); ++j) {
        scene.Node(names[j], SceneBuilder::kRoot, {float(j), 0, 0});
        SceneBuilder::BindAt(scene.Bone(mesh, names[j]), {float(j), 0, 0});
    }
    const ImportedModel model = MeshFromScene(scene.Scene());
    std::vector<std::string> maps;
    for (const modeler::WeightMap& map : model.mesh.WeightMaps()) maps.push_back(map.name);
    EXPECT_EQ(maps, (std::vector<std::string>{"Hips", "Hips.002", "Hips.001", "Bone", "Bone.001", longest,
                                              std::string(1018, 'x') + ".001"}));
}

// A quarter turn about Z, exactly: x becomes y.
const aiMatrix4x4 kQuarterAboutZ(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// Each Ostrod's bind frame as a rotation; none where it has none.
std::vector<std::optional<rig::Quaternion>> RotationsOf(const modeler::Mesh& mesh) {
    std::vector<std::optional<rig::Quaternion>> rotations;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        if (polygon.type != kOstrodType) continue;
        const auto found = polygon.tags.find(rig::kBindFrameTag);
        rotations.push_back(found == polygon.tags.end() ? std::nullopt : rig::ReadBindFrame(found->second));
    }
    return rotations;
}

// hip is bound turned a quarter about Z and scaled 2; spine turned about X (by the angle whose
// cosine is 0.6) and scaled apart along its own axes, which leaves its rotation; leg mirrored,
// and foot, which follows its node, below it with it. head follows its node too, which is scaled
// to nothing: it has no rotation.
TEST(SceneMesh, EachJointKeepsItsBindRotationOnEveryOstrodAndEveryOstrodTheRigsSpace) {
    Rig rig;
    aiMatrix4x4 doubled;
    aiMatrix4x4 hip = kQuarterAboutZ * aiMatrix4x4::Scaling(aiVector3D(2), doubled);
    hip.b4 = 1;
    rig.Bone("hip", {})->mOffsetMatrix = hip.Inverse();
    aiMatrix4x4 spine(1, 0, 0, 0, 0, 0.6f, -0.8f, 2, 0, 0.8f, 0.6f, 0, 0, 0, 0, 1), scaled;
    rig.Bone("spine", {})->mOffsetMatrix = (spine * aiMatrix4x4::Scaling(aiVector3D(1, 2, 3), scaled)).Inverse();
    aiMatrix4x4 leg;
    rig.Bone("leg", {})->mOffsetMatrix = aiMatrix4x4::Scaling(aiVector3D(-1, 1, 1), leg);
    const aiMatrix4x4 unbound(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);  // binds nothing
    rig.Bone("head", {})->mOffsetMatrix = unbound;
    rig.Bone("foot", {})->mOffsetMatrix = unbound;
    aiMatrix4x4 nothing;
    rig.scene.NodeAt(rig.head)->mTransformation = aiMatrix4x4::Scaling(aiVector3D(0), nothing);
    const ImportedModel model = MeshFromScene(rig.scene.Scene());
    const double half = std::sqrt(0.5), w = std::sqrt(0.8), x = 0.4 / w;  // x = sin a/2, w = cos a/2
    const std::vector<std::optional<rig::Quaternion>> expected{rig::Quaternion{0, 0, half, half},
                                                               rig::Quaternion{0, 0, half, half},
                                                               rig::Quaternion{x, 0, 0, w},
                                                               std::nullopt,
                                                               rig::Quaternion{},
                                                               rig::Quaternion{}};
    const std::vector<std::optional<rig::Quaternion>> rotations = RotationsOf(model.mesh);
    ASSERT_EQ(rotations.size(), expected.size());
    for (std::size_t o = 0; o < expected.size(); ++o) {
        ASSERT_EQ(rotations[o].has_value(), expected[o].has_value()) << "Ostrod " << o;
        if (!expected[o]) continue;
        const rig::Quaternion& q = *rotations[o];
        const rig::Quaternion& e = *expected[o];
        EXPECT_NEAR(q.x, e.x, 1e-7) << o;
        EXPECT_NEAR(q.y, e.y, 1e-7) << o;
        EXPECT_NEAR(q.z, e.z, 1e-7) << o;
        EXPECT_NEAR(q.w, e.w, 1e-7) << o;
    }
    for (const modeler::Polygon& polygon : model.mesh.Polygons()) {
        if (polygon.type != kOstrodType) continue;
        EXPECT_EQ(polygon.tags.at(rig::kRigSpaceTag), "1 0 0 0 1");
    }
    EXPECT_EQ(NoticesOf(model),
              "joints whose bind frame mirrors space keep the rotation of the frame with its X axis turned round: "
              "\"leg\", \"foot\"");
}

// glTF 2.0: the armature is moved, turned a quarter about Z and halved, the node showing the mesh
// moved as well; each joint is bound where it stands, so the skin stands where its numbers say.
// Then the file is saved with hip moved elsewhere: the skin follows its first joint there, and
// spine stands where it is bound relative to it.
TEST(SceneMesh, ASkinnedGltfMeshStandsWhereItsJointsPutItNotWhereItsNodeDoes) {
    for (const bool posed : {false, true}) {
        SceneBuilder scene;
        scene.Reader("glTF2 Importer");
        const int armature = scene.Node("armature");
        aiMatrix4x4 half;
        scene.NodeAt(armature)->mTransformation = kQuarterAboutZ * aiMatrix4x4::Scaling(aiVector3D(0.5f), half);
        scene.NodeAt(armature)->mTransformation.a4 = 2;
        const int hip = scene.Node("hip", armature, {0, posed ? 4.0f : 2.0f, 0});
        scene.Node("spine", hip, {0, 2, 0});
        const int body = scene.Node("body", armature, {5, 5, 5});
        const int mesh = scene.Mesh({{0.5f, 0, 0}, {1, 1, 0}, {0, 0.5f, 0}}, {{0, 1, 2}});
        scene.Show(body, mesh);
        // hip stands at (1, 0, 0) and spine at the origin, both turned a quarter and halved.
        for (const auto& [name, x] : {std::pair{"hip", 1.0f}, std::pair{"spine", 0.0f}}) {
            aiMatrix4x4 world = kQuarterAboutZ * aiMatrix4x4::Scaling(aiVector3D(0.5f), half);
            world.a4 = x;
            scene.Bone(mesh, name)->mOffsetMatrix = world.Inverse();
        }
        const ImportedModel model = MeshFromScene(scene.Scene());
        EXPECT_EQ(PointsOf(model.mesh), posed ? "-0.5 0 0 | 0 1 0 | -1 0.5 0 | 0 0 0 | -1 0 0 | -2 0 0"
                                              : "0.5 0 0 | 1 1 0 | 0 0.5 0 | 1 0 0 | 0 0 0 | -1 0 0")
            << (posed ? "posed" : "in the bind pose");
    }
}

// The file was saved with the arm posed elsewhere; the mesh's node moves and scales the mesh, and
// the bones bind the joints in it.
TEST(SceneMesh, JointsStandInTheBindPoseOfTheMeshThroughItsNodeNotInThePoseTheFileWasSavedIn) {
    SceneBuilder scene;
    const int body = scene.Node("body", SceneBuilder::kRoot, {10, 0, 0}, 2);
    const int arm = scene.Node("arm", SceneBuilder::kRoot, {5, 5, 5});
    const int hand = scene.Node("hand", arm, {0, 3, 0});
    scene.Node("hand_end", hand, {0, 0.5f, 0});
    const int mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
    scene.Show(body, mesh);
    SceneBuilder::BindAt(scene.Bone(mesh, "arm"), {0, 1, 0});
    SceneBuilder::BindAt(scene.Bone(mesh, "hand"), {0, 2, 0});
    const ImportedModel model = MeshFromScene(scene.Scene());
    // The end leaf is placed in its joint's bind frame, scale and all.
    EXPECT_EQ(PointsOf(model.mesh), "10 0 0 | 12 0 0 | 10 2 0 | 10 2 0 | 10 4 0 | 10 5 0");
    EXPECT_EQ(PolygonsOf(model.mesh),
              "FACE 0 1 2 | BONE 3 4 BNWT=arm BONE=arm PART=arm | BONE 4 5 BNWT=hand BONE=hand PART=hand");
    EXPECT_EQ(NoticesOf(model), "");
}

TEST(SceneMesh, WithoutBonesTheAnimatedNodesAreTheJointsTheRootIncludedAndHelperNodesBetweenThemStillMove) {
    SceneBuilder scene;
    scene.NodeAt(SceneBuilder::kRoot)->mName = "Hips";
    const int spine = scene.Node("Spine", SceneBuilder::kRoot, {0, 1, 0});
    const int head = scene.Node("Head", spine, {0, 1, 0});
    scene.Node("EndSite_Head", head, {0, 1, 0});
    const int helper = scene.Node("helper", SceneBuilder::kRoot, {1, 0, 0});  // not animated, has a child
    const int leg = scene.Node("Leg", helper, {0, -1, 0});
    scene.Node("Foot", leg, {0, -1, 0});                                 // not animated, no children: the leg's end
    scene.Show(scene.Node("prop"), scene.Mesh(kTriangle, {{0, 1, 2}}));  // a mesh, but no bones
    for (const char* name : {"Hips", "Spine", "Head", "Leg"}) scene.Animate(name);
    const ImportedModel model = MeshFromScene(scene.Scene());
    EXPECT_EQ(PointsOf(model.mesh), "0 0 0 | 1 0 0 | 0 1 0 | 0 0 0 | 0 1 0 | 0 2 0 | 0 3 0 | 1 -1 0 | 1 -2 0");
    EXPECT_EQ(PolygonsOf(model.mesh),
              "FACE 0 1 2 | BONE 3 4 BONE=Hips PART=Hips | BONE 3 7 BONE=Hips PART=Hips"
              " | BONE 4 5 BONE=Spine PART=Spine | BONE 5 6 BONE=Head PART=Head | BONE 7 8 BONE=Leg PART=Leg");
}

// A tip made where a joint has no end: the last two points are the joint and its tip.
struct MadeTip {
    const char* name;
    std::vector<aiVector3D> vertices;  // the mesh's
    bool onItsParent;                  // a parent joint at the joint's own place, else none
    const char* lastPoints;
};

void PrintTo(const MadeTip& c, std::ostream* out) { *out << c.name; }

class MadeTips : public ::testing::TestWithParam<MadeTip> {};

// The joint stands at (2, 0, 0), turned a quarter about z: its Y axis points along -x.
TEST_P(MadeTips, PointAlongTheJointsOwnYAxisAHundredthOfTheRigsSize) {
    const MadeTip& c = GetParam();
    SceneBuilder scene;
    const int mesh = scene.Mesh(c.vertices, {{0}});
    scene.Show(scene.Node("body"), mesh);
    int above = SceneBuilder::kRoot;
    if (c.onItsParent) {
        above = scene.Node("parent", SceneBuilder::kRoot, {2, 0, 0});
        SceneBuilder::BindAt(scene.Bone(mesh, "parent"), {2, 0, 0});
    }
    scene.Node("joint", above);
    // The inverse of that frame: x' = y, y' = 2 - x.
    scene.Bone(mesh, "joint")->mOffsetMatrix = aiMatrix4x4(0, 1, 0, 0, -1, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1);
    const std::string points = PointsOf(MeshFromScene(scene.Scene()).mesh);
    const std::size_t bar = points.rfind(" | ", points.rfind(" | ") - 1);
    EXPECT_EQ(points.substr(bar + 3), c.lastPoints);
}

INSTANTIATE_TEST_SUITE_P(
    SceneMesh, MadeTips,
    ::testing::Values(MadeTip{"a root joint that is a leaf, the rig's size the mesh's",
                              {{0, 0, 0}, {3, 4, 0}},
                              false,
                              "2 0 0 | 1.95 0 0"},
                      MadeTip{"a joint on its parent's place", {{0, 0, 0}, {3, 4, 0}}, true, "2 0 0 | 1.95 0 0"},
                      MadeTip{"a mesh of no extent either: a size of 1", {{7, 7, 7}}, false, "2 0 0 | 1.99 0 0"}),
    NamedCase());

// Two characters with one set of names, each mesh under its own character node; and one mesh
// bound to both skeletons of a scene with no such nodes, which the bind positions then tell apart.
TEST(SceneMesh, JointsOfOneNameStayApartEachBoneTakingTheNodeNearestItsMeshAndTheRepeatedNamesAreSaid) {
    SceneBuilder scene;
    for (const float x : {-5.0f, 5.0f}) {
        const int character = scene.Node(x < 0 ? "left" : "right", SceneBuilder::kRoot, {x, 0, 0});
        const int hips = scene.Node("Hips", character, {0, 1, 0});
        scene.Node("Spine", hips, {0, 1, 0});
        const int mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
        scene.Show(scene.Node("body", character), mesh);
        SceneBuilder::BindAt(scene.Bone(mesh, "Hips"), {0, 1, 0});
        SceneBuilder::BindAt(scene.Bone(mesh, "Spine"), {0, 2, 0});
    }
    const ImportedModel apart = MeshFromScene(scene.Scene());
    EXPECT_EQ(PolygonsOf(apart.mesh),
              "FACE 0 1 2 | FACE 3 4 5 | BONE 6 7 BNWT=Hips BONE=Hips PART=Hips"
              " | BONE 7 8 BNWT=Spine BONE=Spine PART=Spine | BONE 9 10 BNWT=Hips.001 BONE=Hips PART=Hips"
              " | BONE 10 11 BNWT=Spine.001 BONE=Spine PART=Spine");
    EXPECT_EQ(PointsOf(apart.mesh).substr(PointsOf(apart.mesh).find("-5 1 0 | -5 2")),
              "-5 1 0 | -5 2 0 | -5 3 0 | 5 1 0 | 5 2 0 | 5 3 0");
    EXPECT_EQ(NoticesOf(apart),
              "joint names used more than once (the joints are kept apart, and their weight maps named apart: "
              "\"NAME.001\" and on): "
              "\"Hips\", \"Spine\"");

    // Bound first at -5 with weights, then at 5 with none: the first bone takes the node at -5,
    // though the node at 5 comes first, and the second bone the other.
    SceneBuilder flat;
    const int mesh = flat.Mesh(kTriangle, {{0, 1, 2}});
    flat.Show(SceneBuilder::kRoot, mesh);
    for (const float x : {5.0f, -5.0f}) flat.Node("J", SceneBuilder::kRoot, {x, 0, 0});
    SceneBuilder::BindAt(flat.Bone(mesh, "J"), {-5, 0, 0});
    SceneBuilder::BindAt(flat.Bone(mesh, "J", 1, 0.0f), {5, 0, 0});
    const ImportedModel both = MeshFromScene(flat.Scene());
    EXPECT_EQ(PointsOf(both.mesh), "0 0 0 | 1 0 0 | 0 1 0 | 5 0 0 | 5 0.1 0 | -5 0 0 | -5 0.1 0");
    EXPECT_EQ(PolygonsOf(both.mesh), "FACE 0 1 2 | BONE 3 4 BONE=J PART=J | BONE 5 6 BNWT=J BONE=J PART=J");
}

// assimp leaves a name longer than 1,023 bytes empty on a bone, and cuts it on the node.
TEST(SceneMesh, ABoneWithoutANameTakesTheOneNodeInItsBindFrameOrIsLeftOutSayingSo) {
    SceneBuilder scene;
    const int mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
    scene.Show(scene.Node("body"), mesh);
    const int first = scene.Node(std::string(1023, 'a'), SceneBuilder::kRoot, {0, 1, 0});
    scene.Node(std::string(1023, 'b'), first, {0, 1, 0});
    SceneBuilder::BindAt(scene.Bone(mesh, ""), {0, 1, 0});
    SceneBuilder::BindAt(scene.Bone(mesh, ""), {0, 2, 0});
    SceneBuilder::BindAt(scene.Bone(mesh, ""), {0, 7, 0});  // no node stands there
    const ImportedModel model = MeshFromScene(scene.Scene());
    EXPECT_EQ(PolygonsOf(model.mesh), "FACE 0 1 2 | BONE 3 4 BNWT=" + std::string(1023, 'a') +
                                          " BONE=" + std::string(1023, 'a') + " PART=" + std::string(1023, 'a') +
                                          " | BONE 4 5 BNWT=" + std::string(1023, 'b') +
                                          " BONE=" + std::string(1023, 'b') + " PART=" + std::string(1023, 'b'));
    EXPECT_EQ(NoticesOf(model),
              "1 bone(s) without a name (assimp keeps at most 1,023 bytes of one) and with no node in their bind "
              "frame are left out");
}

// Two nodes stand in the bone's bind frame: neither is taken for it.
TEST(SceneMesh, ABoneWithoutANameWhoseBindFrameTwoNodesStandInIsLeftOut) {
    SceneBuilder scene;
    const int mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
    scene.Show(scene.Node("body"), mesh);
    scene.Node("here", SceneBuilder::kRoot, {0, 1, 0});
    scene.Node("also here", SceneBuilder::kRoot, {0, 1, 0});
    SceneBuilder::BindAt(scene.Bone(mesh, ""), {0, 1, 0});
    const ImportedModel model = MeshFromScene(scene.Scene());
    EXPECT_EQ(PolygonsOf(model.mesh), "FACE 0 1 2");
    EXPECT_EQ(NoticesOf(model),
              "1 bone(s) without a name (assimp keeps at most 1,023 bytes of one) and with no node in their bind "
              "frame are left out; no joints found");
}

TEST(SceneMesh, TheKthChannelOfANameMovesTheKthNodeOfThatName) {
    SceneBuilder scene;
    scene.NodeAt(SceneBuilder::kRoot)->mName = "J0";
    const int second = scene.Node("J0", SceneBuilder::kRoot, {0, 1, 0});
    const int third = scene.Node("J0", second, {0, 1, 0});
    scene.Node("J0", third, {0, 1, 0});  // a fourth, moved by no channel: the third's end
    for (int i = 0; i < 3; ++i) scene.Animate("J0");
    const ImportedModel model = MeshFromScene(scene.Scene());
    EXPECT_EQ(PointsOf(model.mesh), "0 0 0 | 0 1 0 | 0 2 0 | 0 3 0");
    EXPECT_EQ(PolygonsOf(model.mesh), "BONE 0 1 BONE=J0 PART=J0 | BONE 1 2 BONE=J0 PART=J0 | BONE 2 3 BONE=J0 PART=J0");
    EXPECT_EQ(NoticesOf(model),
              "joint names used more than once (the joints are kept apart, and their weight maps named apart: "
              "\"NAME.001\" and on): "
              "\"J0\"");
}

// The notice shows 40 bytes of a long name; "é" takes bytes 40 and 41, so the name is cut before it.
TEST(SceneMesh, ANamesCutInANoticeFallsBetweenCharacters) {
    const std::string name = std::string(39, 'a') + "\xC3\xA9z";
    SceneBuilder scene;
    scene.Node(name, scene.Node(name));
    scene.Animate(name);
    scene.Animate(name);
    EXPECT_EQ(NoticesOf(MeshFromScene(scene.Scene())),
              "joint names used more than once (the joints are kept apart, and their weight maps named apart: "
              "\"NAME.001\" and on): \"" +
                  std::string(39, 'a') + "\"…");
}

// Every child of a joint that is no joint and has neither children nor meshes ends a branch of its
// own, whether or not the joint has child joints too: one Ostrod to each, with the joint's child
// joints in file order.
TEST(SceneMesh, EachEndNodeOfAJointEndsAnOstrodOfItsOwn) {
    SceneBuilder scene;
    const int joint = scene.Node("joint", SceneBuilder::kRoot, {0, 1, 0});
    scene.Node("first_end", joint, {0, 2, 0});
    scene.Node("second_end", joint, {0, 3, 0});
    scene.Animate("joint");
    EXPECT_EQ(PointsOf(MeshFromScene(scene.Scene()).mesh), "0 1 0 | 0 3 0 | 0 4 0");

    SceneBuilder branching;
    const int hips = branching.Node("hips", SceneBuilder::kRoot, {0, 1, 0});
    branching.Node("spine", hips, {0, 1, 0});
    branching.Node("hips_end", hips, {1, 0, 0});
    branching.Node("leg", hips, {0, -1, 0});
    for (const char* animated : {"hips", "spine", "leg"}) branching.Animate(animated);
    const modeler::Mesh mesh = MeshFromScene(branching.Scene()).mesh;
    std::vector<std::string> ostrods;  // name, then the tip's place
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        const Vec3 tip = mesh.FindPoint(polygon.points[1])->position;
        ostrods.push_back(polygon.tags.at(kNameTag) + " " + modeler::FormatPosition(tip));
    }
    EXPECT_EQ(ostrods, (std::vector<std::string>{"hips (0, 2, 0)", "hips (1, 1, 0)", "hips (0, 0, 0)",
                                                 "spine (0, 3, 0)", "leg (0, -1, 0)"}));
}

struct Refusal {
    const char* name;
    void (*spoil)(Rig& rig);
    const char* message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

constexpr float kInfinity = std::numeric_limits<float>::infinity();

const Refusal kRefusals[] = {
    {"corner out of range",
     [](Rig& rig) {
         rig.scene.Show(rig.cube, rig.scene.Mesh(kTriangle, {{0, 7, 1}}, "bad"));
     },
     "mesh 1 (\"bad\"), face 0 names vertex 7 of a mesh of 3"},
    {"vertex not finite",
     [](Rig& rig) {
         rig.scene.Show(rig.cube, rig.scene.Mesh({{0, kInfinity, 0}}, {{0}}));
     },
     "mesh 1 (\"mesh\"), vertex 0: a coordinate is not a finite number"},
    {"joint not finite",
     [](Rig& rig) {
         // An offset matrix that cannot be undone binds nothing: the joint follows its node.
         rig.Bone("spine", {0, 2, 0});
         rig.scene.Bone(rig.mesh, "head")->mOffsetMatrix = aiMatrix4x4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
         rig.scene.NodeAt(rig.head)->mTransformation.b4 = kInfinity;
     },
     "joint \"head\": its position is not a finite number"},
    {"tip not finite",
     [](Rig& rig) {
         rig.Bone("head", {0, 3, 0});
         rig.scene.NodeAt(rig.head)->mChildren[0]->mTransformation.b4 = kInfinity;
     },
     "joint \"head\": its tip is not a finite number"},
    {"too many corners",
     [](Rig& rig) { rig.scene.Show(rig.cube, rig.scene.Mesh(kTriangle, {std::vector<unsigned>(1024, 0)})); },
     "mesh 1 (\"mesh\"), face 0 has 1024 corners; at most 1023 are held"},
    {"mesh the scene lacks", [](Rig& rig) { rig.scene.NodeAt(rig.cube)->mMeshes[0] = 9; },
     "a node shows mesh 9, which the scene does not have"},
    // The mesh's last vertex is 2.
    {"weight of a vertex past the mesh's",
     [](Rig& rig) {
         SceneBuilder::Weigh(rig.Bone("hip", {0, 1, 0}), {{2, 1}, {3, 1}});
     },
     "mesh 0 (\"mesh\"), bone \"hip\" weighs vertex 3 of a mesh of 3"},
    {"weight not finite",
     [](Rig& rig) {
         SceneBuilder::Weigh(rig.Bone("hip", {0, 1, 0}), {{1, std::nanf("")}});
     },
     "mesh 0 (\"mesh\"), bone \"hip\": the weight of vertex 1 is not a finite number of 0 or more"},
    {"weight below 0",
     [](Rig& rig) {
         SceneBuilder::Weigh(rig.Bone("hip", {0, 1, 0}), {{1, -0.25f}});
     },
     "mesh 0 (\"mesh\"), bone \"hip\": the weight of vertex 1 is not a finite number of 0 or more"},
    {"weights without their list",
     [](Rig& rig) {
         aiBone* bone = rig.Bone("hip", {0, 1, 0});
         delete[] bone->mWeights;
         bone->mWeights = nullptr;
     },
     "mesh 0 (\"mesh\"), bone \"hip\" has no list of its weights"},
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, SayWhatIsWrong) {
    Rig rig;
    GetParam().spoil(rig);
    try {
        MeshFromScene(rig.scene.Scene());
        FAIL() << "the scene was taken";
    } catch (const problems::ProblemError& refused) {
        EXPECT_STREQ(refused.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Refusals, ::testing::ValuesIn(kRefusals), NamedCase());

// A malformed tree is put right again afterwards, so that the builder can take it apart.
TEST(SceneMesh, ANodeTreeThatReachesANodeTwiceOrLacksAChildIsRefused) {
    Rig rig;
    aiNode* spine = rig.scene.NodeAt(rig.spine);
    aiNode* head = spine->mChildren[0];
    spine->mChildren[0] = rig.scene.NodeAt(rig.hip);
    EXPECT_THROW(MeshFromScene(rig.scene.Scene()), problems::ProblemError);
    spine->mChildren[0] = nullptr;
    EXPECT_THROW(MeshFromScene(rig.scene.Scene()), problems::ProblemError);
    spine->mChildren[0] = head;
}

// Root > bones > (Root, Pelvis, Spine) by the lists; Root > Pelvis > Spine by the links.
TEST(SceneMesh, WhereParentLinksAndChildListsDisagreeTheLinksAreFollowedAndSaidSoAndALoopIsRefused) {
    SceneBuilder scene;
    const int bones = scene.Node("bones");
    const int root = scene.Node("Root", bones, {0, 1, 0});
    const int pelvis = scene.Node("Pelvis", bones, {0, 1, 0});
    const int spine = scene.Node("Spine", bones, {0, 1, 0});
    scene.NodeAt(pelvis)->mParent = scene.NodeAt(root);
    scene.NodeAt(spine)->mParent = scene.NodeAt(pelvis);
    for (const char* name : {"Root", "Pelvis", "Spine"}) scene.Animate(name);
    const ImportedModel model = MeshFromScene(scene.Scene());
    EXPECT_EQ(PointsOf(model.mesh), "0 1 0 | 0 2 0 | 0 3 0 | 0 4 0");
    EXPECT_EQ(PolygonsOf(model.mesh),
              "BONE 0 1 BONE=Root PART=Root | BONE 1 2 BONE=Pelvis PART=Pelvis | BONE 2 3 BONE=Spine PART=Spine");
    EXPECT_EQ(NoticesOf(model),
              "the node tree's child lists and parent links disagree for 2 node(s): the parent links are followed");

    scene.NodeAt(root)->mParent = scene.NodeAt(spine);
    try {
        MeshFromScene(scene.Scene());
        FAIL() << "the scene was taken";
    } catch (const problems::ProblemError& refused) {
        EXPECT_STREQ(refused.what(), "the nodes' parent links go round in a loop");
    }
}

// J at 0 and K at 1 make a rig of size 1: a millionth of it is the limit. The second mesh binds J
// at the float just within the limit, or the next one.
TEST(SceneMesh, MeshesBindingAJointMoreThanAMillionthOfTheRigsSizeApartAreSaidTheFirstHolding) {
    const float within = std::nextafter(1e-6f, 0.0f) < 1e-6 && 1e-6f > 1e-6 ? std::nextafter(1e-6f, 0.0f) : 1e-6f;
    for (const float apart : {within, std::nextafter(within, 1.0f)}) {
        SceneBuilder scene;
        const int j = scene.Node("J");
        scene.Node("K", j, {0, 1, 0});
        for (const float y : {0.0f, apart}) {
            const int mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
            scene.Show(scene.Node("body"), mesh);
            SceneBuilder::BindAt(scene.Bone(mesh, "J"), {0, y, 0});
            SceneBuilder::BindAt(scene.Bone(mesh, "K"), {0, 1, 0});
        }
        const ImportedModel model = MeshFromScene(scene.Scene());
        EXPECT_EQ(PointsOf(model.mesh).substr(PointsOf(model.mesh).size() - 21), "0 0 0 | 0 1 0 | 0 2 0") << apart;
        EXPECT_EQ(NoticesOf(model), apart > within ? "meshes bind these joints at different places, the first "
                                                     "mesh's place is taken: \"J\""
                                                   : "")
            << apart;
    }
}

// The second mesh's node is scaled past any double (1e38 nine times over), so that it binds J at
// no number at all (infinity times 0); it has no vertices, which would be refused.
TEST(SceneMesh, AMeshBindingAJointAtNoNumberIsSaidToDisagree) {
    SceneBuilder scene;
    scene.Node("K", scene.Node("J"), {0, 1, 0});
    const int mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
    scene.Show(scene.Node("body"), mesh);
    SceneBuilder::BindAt(scene.Bone(mesh, "J"), {0, 0, 0});
    int far = SceneBuilder::kRoot;
    for (int i = 0; i < 9; ++i) far = scene.Node("far", far, {}, 1e38f);
    const int empty = scene.Mesh({}, {});
    scene.Show(far, empty);
    scene.Bone(empty, "J", 0);
    const ImportedModel model = MeshFromScene(scene.Scene());
    EXPECT_EQ(NoticesOf(model), "meshes bind these joints at different places, the first mesh's place is taken: \"J\"");
}

TEST(SceneMesh, AChainOfAnyDepthIsReadWithoutRecursion) {
    constexpr int kDepth = 100'000;
    SceneBuilder scene;
    int at = SceneBuilder::kRoot;
    for (int i = 0; i < kDepth; ++i) {
        at = scene.Node("j" + std::to_string(i), at, {0, 1, 0});
        scene.Animate("j" + std::to_string(i));
    }
    const ImportedModel model = MeshFromScene(scene.Scene());
    ASSERT_EQ(model.mesh.Polygons().size(), std::size_t(kDepth));
    EXPECT_EQ(model.mesh.Points().back().position.y, double(kDepth + 1));
    EXPECT_EQ(model.mesh.Polygons().back().tags.at(kNameTag), "j" + std::to_string(kDepth - 1));
}

// The answer as the child writes it: straight from the scene.
std::string AnswerWrittenFrom(const aiScene& scene, const std::vector<std::string>& filesRead) {
    struct Bytes : importer::WireSink {
        std::string bytes;
        void Take(std::string_view piece) override { bytes.append(piece); }
    } sink;
    const importer::SceneMesh mesh(scene);
    const importer::WireModelShape shape = mesh.AnswerShape(mesh.Notices(), filesRead);
    importer::WireModelWriter out(shape, sink);
    mesh.WriteInto(out);
    EXPECT_EQ(sink.bytes.size(), importer::WireModelLength(shape));
    return sink.bytes;
}

// A grid of that many squares a side, each of two triangles, its vertices given twice over: once
// by the squares above the diagonal, once by those below.
void Grid(SceneBuilder& scene, unsigned side) {
    std::vector<aiVector3D> vertices;
    std::vector<std::vector<unsigned>> faces;
    for (unsigned half = 0; half < 2; ++half) {
        const unsigned first = unsigned(vertices.size());
        for (unsigned y = 0; y <= side; ++y)
            for (unsigned x = 0; x <= side; ++x) vertices.emplace_back(float(x), float(y), 0);
        for (unsigned y = 0; y < side; ++y) {
            for (unsigned x = 0; x < side; ++x) {
                const unsigned at = first + y * (side + 1) + x;
                faces.push_back(half == 0 ? std::vector<unsigned>{at, at + 1, at + side + 2}
                                          : std::vector<unsigned>{at, at + side + 2, at + side + 1});
            }
        }
    }
    scene.Show(scene.Node("grid", SceneBuilder::kRoot, {1, 2, 3}), scene.Mesh(vertices, faces, "grid"));
}

// The answer written straight from the scene is the one form of the model it reads back into: the
// same points, polygons, tags and notices, byte for byte, in the scenes of the tests above and on a
// mesh large enough for the answer to be written in many pieces.
TEST(SceneMesh, TheAnswerWrittenStraightFromTheSceneIsTheAnswerOfItsModel) {
    const auto same = [](const aiScene& scene, const char* name) {
        importer::ImportedModel model = MeshFromScene(scene);
        model.filesRead = {"/models/rig.gltf", "/models/rig.bin"};
        EXPECT_EQ(AnswerWrittenFrom(scene, model.filesRead), AnswerOf(model)) << name;
    };
    Rig rig;
    rig.BindAll();
    rig.scene.Bone(rig.mesh, "ghost");
    same(rig.scene.Scene(), "a rig with a bone that names no node");

    SceneBuilder shown;
    const int body = shown.Node("body", SceneBuilder::kRoot, {10, 0, 0}, 2);
    const int arm = shown.Node("arm", body, {0, 5, 0});
    const int a = shown.Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {-0.0f, 0, 0}}, {{0, 1, 2}, {3, 4}, {2}, {}});
    shown.Show(body, a);
    shown.Show(arm, a);
    shown.Show(arm, shown.Mesh({{1, 0, 0}}, {{0}}));
    shown.Show(arm, shown.Mesh({}, {}));
    same(shown.Scene(), "meshes shown twice, joined vertices, lines, a vertex, an empty face and an empty mesh");

    SceneBuilder large;
    Grid(large, 300);
    std::vector<unsigned> ring(meshjson::kMaxPolygonPoints);
    for (unsigned c = 0; c < ring.size(); ++c) ring[c] = c;
    large.Show(large.Node("ring"), large.Mesh(std::vector<aiVector3D>(ring.size(), {1, 1, 1}), {ring}));
    const int hip = large.Node(std::string(1023, 'h'), SceneBuilder::kRoot, {0, 1, 0});
    large.Node("spine", hip, {0, 1, 0});
    SceneBuilder::BindAt(large.Bone(0, std::string(1023, 'h')), {0, 1, 0});
    same(large.Scene(), "a grid of 180,000 triangles, a face of the most corners and a long joint name");
}

}  // namespace
}  // namespace import_test
