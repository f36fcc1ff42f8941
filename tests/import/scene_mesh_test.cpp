// An imported scene as the host's mesh, on scenes made in code: world positions and joined
// vertices, face types, the joints a scene's bones or its animation name and the Ostrods they
// become, the notices, the scenes that are refused, and a chain deeper than any recursion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/importer/scene_mesh.h"
#include "platform/modeler/mesh.h"
#include "tests/import/import_fixture.h"
#include "tests/import/scene_builder.h"

namespace import_test {
namespace {

using importer::ImportedModel;
using importer::MeshFromScene;

// %g drops trailing zeros, so 10.0 reads "10" in the expected texts; it keeps six significant
// digits, enough for the small coordinates used here.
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

// "FACE 0 1 2 | BONE 3 4 BONE=hip PART=hip": the polygons in scan order, points by index.
std::string PolygonsOf(const modeler::Mesh& mesh) {
    // Polygons hold point ids, which mean nothing in an expected text, so each id is mapped to its
    // place in scan order. The size is taken before the insertion, which gives the first point 0.
    // A polygon naming a point the mesh lacks makes at() throw, and the test fails.
    std::map<PointId, std::size_t> index;
    for (const modeler::Point& point : mesh.Points()) index.emplace(point.id, index.size());
    std::string text;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        text += (text.empty() ? "" : " | ") + modeler::TagText(polygon.type);
        for (const PointId point : polygon.points) text += " " + std::to_string(index.at(point));
        for (const auto& [tag, value] : polygon.tags) text += " " + modeler::TagText(tag) + "=" + value;
    }
    return text;
}

// Gives an empty string when there is no notice, so a comparison with "" also proves that nothing
// was reported.
std::string NoticesOf(const ImportedModel& model) {
    std::string text;
    for (const std::string& notice : model.notices) text += (text.empty() ? "" : "; ") + notice;
    return text;
}

const std::vector<aiVector3D> kTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST(SceneMesh, VerticesBecomeWorldPointsJoinedWithinEachMeshShownByEachNode) {
    SceneBuilder scene;
    // The body's scale of 2 reaches the arm as well: the arm's origin is 10 + 2 * 0, 2 * 5, so
    // (10, 10, 0), and its vertex (1, 0, 0) lands on (12, 10, 0).
    const int body = scene.Node("body", SceneBuilder::kRoot, {10, 0, 0}, 2);
    const int arm = scene.Node("arm", body, {0, 5, 0});
    // Vertex 3 repeats vertex 1 and vertex 4 is vertex 0 with -0: both join.
    const int a = scene.Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {-0.0f, 0, 0}}, {{0, 1, 2}, {3, 4}, {2}});
    // This vertex falls on the same place as one of mesh a under the arm, yet it stays a point of
    // its own: points 4 and 6 are both 12 10 0, since joining stops at the mesh.
    const int b = scene.Mesh({{1, 0, 0}}, {{0}});
    scene.Show(body, a);
    scene.Show(arm, a);
    scene.Show(arm, b);
    const ImportedModel model = MeshFromScene(scene.Scene());
    EXPECT_EQ(PointsOf(model.mesh), "10 0 0 | 12 0 0 | 10 2 0 | 10 10 0 | 12 10 0 | 10 12 0 | 12 10 0");
    EXPECT_EQ(PolygonsOf(model.mesh), "FACE 0 1 2 | LINE 1 0 | VRTX 2 | FACE 3 4 5 | LINE 4 3 | VRTX 5 | VRTX 6");
    EXPECT_EQ(NoticesOf(model), "no joints found");
}

// root > armature > hip > spine > head, hip > leg; the cube's bones name spine, head and leg.
struct Rig {
    SceneBuilder scene;
    int armature, hip, spine, head, leg, cube, mesh;
    Rig() {
        // Offsets are relative to the parent, so the world positions are armature (0, 0, 0), hip
        // (0, 1, 0), spine (0, 2, 0), head (0, 3, 0) and leg (1, 0, 0).
        armature = scene.Node("armature", SceneBuilder::kRoot, {0, 0, 0});
        hip = scene.Node("hip", armature, {0, 1, 0});
        spine = scene.Node("spine", hip, {0, 1, 0});
        head = scene.Node("head", spine, {0, 1, 0});
        leg = scene.Node("leg", hip, {1, -1, 0});
        cube = scene.Node("cube");
        // This is mesh 0 of the scene; a mesh that a test adds later is mesh 1, the number the
        // refusal messages give.
        mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
        scene.Show(cube, mesh);
    }
};

TEST(SceneMesh, BonesNameTheJointsAndTheirAncestorsBelowTheRootEachJointBelowAnotherAnOstrod) {
    Rig rig;
    rig.scene.Bone(rig.mesh, "spine");
    rig.scene.Bone(rig.mesh, "head", 0);  // no weights: no weight map
    rig.scene.Bone(rig.mesh, "leg");
    rig.scene.Bone(rig.mesh, "ghost");  // names no node
    rig.scene.Animate("cube");          // bones decide, animation does not
    const ImportedModel model = MeshFromScene(rig.scene.Scene());
    // Points 0 to 2 are the triangle and 3 to 7 the joints armature, hip, spine, head and leg. The
    // armature has no joint above it, so it gets no Ostrod but is the start of the hip's. It
    // shares its position with point 0 and is still not joined to it.
    EXPECT_EQ(PointsOf(model.mesh), "0 0 0 | 1 0 0 | 0 1 0 | 0 0 0 | 0 1 0 | 0 2 0 | 0 3 0 | 1 0 0");
    // Hip is a joint merely as an ancestor of named ones, so like the weightless head it carries
    // no BNWT tag.
    EXPECT_EQ(PolygonsOf(model.mesh),
              "FACE 0 1 2 | BONE 3 4 BONE=hip PART=hip | BONE 4 5 BNWT=spine BONE=spine PART=spine"
              " | BONE 5 6 BONE=head PART=head | BONE 4 7 BNWT=leg BONE=leg PART=leg");
    EXPECT_EQ(NoticesOf(model), "");
}

TEST(SceneMesh, ANameIsTheFirstNodeOfThatNameInDepthFirstOrder) {
    Rig rig;
    rig.scene.Node("spine", rig.cube, {5, 5, 5});  // a second "spine", later in file order
    // Were this node picked, cube and its child would be the joints, and no Ostrod would be named
    // after hip.
    rig.scene.Bone(rig.mesh, "spine");
    const ImportedModel model = MeshFromScene(rig.scene.Scene());
    EXPECT_EQ(PolygonsOf(model.mesh),
              "FACE 0 1 2 | BONE 3 4 BONE=hip PART=hip | BONE 4 5 BNWT=spine BONE=spine PART=spine");
}

TEST(SceneMesh, WithoutBonesTheAnimatedNodesAndTheirEndSitesAreTheJointsTheRootIncluded) {
    SceneBuilder scene;
    // The root needs a name before an animation channel can refer to it. Being animated, it is a
    // joint here, unlike in the scenes with bones, and Spine and Leg both start at its point 3.
    scene.NodeAt(SceneBuilder::kRoot)->mName = "Hips";
    const int spine = scene.Node("Spine", SceneBuilder::kRoot, {0, 1, 0});
    const int head = scene.Node("Head", spine, {0, 1, 0});
    scene.Node("EndSite_Head", head, {0, 1, 0});
    const int leg = scene.Node("Leg", SceneBuilder::kRoot, {1, 0, 0});
    // Foot is under an animated node but has a child, so it is no end site; Toe has no children,
    // but its parent is not animated. Neither becomes a joint, and the chain ends at Leg.
    const int foot = scene.Node("Foot", leg, {0, -1, 0});  // not animated and not childless
    scene.Node("Toe", foot, {0, 0, 1});
    // The prop has no children and hangs from the animated root, just as an end site would; the
    // mesh it shows is what keeps it from being a joint.
    scene.Show(scene.Node("prop"), scene.Mesh(kTriangle, {{0, 1, 2}}));  // a mesh, but no bones
    for (const char* name : {"Hips", "Spine", "Head", "Leg"}) scene.Animate(name);
    const ImportedModel model = MeshFromScene(scene.Scene());
    EXPECT_EQ(PointsOf(model.mesh), "0 0 0 | 1 0 0 | 0 1 0 | 0 0 0 | 0 1 0 | 0 2 0 | 0 3 0 | 1 0 0");
    EXPECT_EQ(PolygonsOf(model.mesh),
              "FACE 0 1 2 | BONE 3 4 BONE=Spine PART=Spine | BONE 4 5 BONE=Head PART=Head"
              " | BONE 5 6 BONE=EndSite_Head PART=EndSite_Head | BONE 3 7 BONE=Leg PART=Leg");
}

TEST(SceneMesh, ALoneJointMakesNoPointAndIsSaidSo) {
    Rig rig;
    rig.scene.Bone(rig.mesh, "cube");  // a child of the root: one joint, nothing below it
    const ImportedModel model = MeshFromScene(rig.scene.Scene());
    EXPECT_EQ(PolygonsOf(model.mesh), "FACE 0 1 2");
    // The three points are the triangle's own: a joint adds its point when an Ostrod needs it, and
    // here none does.
    EXPECT_EQ(model.mesh.Points().size(), 3u);
    EXPECT_EQ(NoticesOf(model), "1 joint(s) found, none with a parent joint: no Ostrods");
}

struct Refusal {
    const char* name;
    // Damages a fresh Rig before the import. The lambdas in the table capture nothing, so they
    // convert to a plain function pointer.
    void (*spoil)(Rig& rig);
    const char* message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Every row starts from a valid rig and breaks one thing, so the message can be put down to that
// one change. The corner count is tested just past its limit, 1024 against 1023, and all of those
// corners name vertex 0, which exists, so that the count is the sole fault.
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
         // b4 is the y part of the node's translation. The bone is needed too: it makes the head a
         // joint, whose position is then looked at.
         rig.scene.NodeAt(rig.head)->mTransformation.b4 = kInfinity;
         rig.scene.Bone(rig.mesh, "head");
     },
     "joint \"head\": its position is not a finite number"},
    {"too many corners",
     [](Rig& rig) { rig.scene.Show(rig.cube, rig.scene.Mesh(kTriangle, {std::vector<unsigned>(1024, 0)})); },
     "mesh 1 (\"mesh\"), face 0 has 1024 corners; at most 1023 are held"},
    {"mesh the scene lacks", [](Rig& rig) { rig.scene.NodeAt(rig.cube)->mMeshes[0] = 9; },
     "a node shows mesh 9, which the scene does not have"},
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, SayWhatIsWrong) {
    Rig rig;
    GetParam().spoil(rig);
    try {
        MeshFromScene(rig.scene.Scene());
        // Reached when the import does not throw. An exception of another type passes the handler
        // below and is reported by the test framework as a failure.
        FAIL() << "the scene was taken";
    } catch (const importer::ImportRefused& refused) {
        EXPECT_STREQ(refused.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Refusals, ::testing::ValuesIn(kRefusals), NamedCase());

// A malformed tree is put right again afterwards, so that the builder can take it apart.
TEST(SceneMesh, ANodeTreeThatReachesANodeTwiceOrLacksAChildIsRefused) {
    Rig rig;
    aiNode* spine = rig.scene.NodeAt(rig.spine);
    aiNode* head = spine->mChildren[0];
    // Hip is now both parent and child of spine, a loop that a walk without a check for nodes
    // already reached would follow for ever.
    spine->mChildren[0] = rig.scene.NodeAt(rig.hip);
    EXPECT_THROW(MeshFromScene(rig.scene.Scene()), importer::ImportRefused);
    // The child count still says 1, so the walk comes upon a null pointer in a place that should
    // hold a node.
    spine->mChildren[0] = nullptr;
    EXPECT_THROW(MeshFromScene(rig.scene.Scene()), importer::ImportRefused);
    // The expectations above do not end the test when they fail, so this line runs in that case
    // too.
    spine->mChildren[0] = head;
}

TEST(SceneMesh, AChainOfAnyDepthIsReadWithoutRecursion) {
    constexpr int kDepth = 100'000;
    SceneBuilder scene;
    int at = SceneBuilder::kRoot;
    // Each node sits one unit above the last, so the deepest is at y = 100000. Whole numbers of
    // that size are exact even in single precision, which allows the plain equality below.
    for (int i = 0; i < kDepth; ++i) at = scene.Node("j" + std::to_string(i), at, {0, 1, 0});
    const int mesh = scene.Mesh(kTriangle, {{0, 1, 2}});
    scene.Show(SceneBuilder::kRoot, mesh);
    // Naming the deepest node alone is enough to make joints of all its ancestors below the root,
    // j0 included.
    scene.Bone(mesh, "j" + std::to_string(kDepth - 1));
    const ImportedModel model = MeshFromScene(scene.Scene());
    // One face plus an Ostrod for every joint except j0, which has no parent joint: 1 + 99999 =
    // 100000. The test stops here on a mismatch, so back() is not called on an empty list.
    ASSERT_EQ(model.mesh.Polygons().size(), std::size_t(1 + kDepth - 1));
    EXPECT_EQ(model.mesh.Points().back().position.y, double(kDepth));
    EXPECT_EQ(model.mesh.Polygons().back().tags.at(importer::kBoneTag), "j" + std::to_string(kDepth - 1));
}

}  // namespace
}  // namespace import_test
