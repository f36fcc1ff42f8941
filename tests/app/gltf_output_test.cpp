// ostrod-host writing glTF: --out NAME.glb, and NAME.gltf with the .bin beside it as one more of the
// run's outputs, held to every rule the outputs are (written together or not at all, never one of
// the run's other files); names of the model formats it does not write, and meshes it cannot
// write as glTF, refused before the window opens; what the export leaves out said, naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/gltf_file.h"
#include "tests/support/gltf_validator.h"
#include "tests/support/process.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::Outcome;
using test_support::Slurp;
using Words = std::vector<std::string>;

namespace fs = std::filesystem;

// Hips with a spine and a leg, a quad and a line; "spine" weighs the quad's top.
constexpr const char* kMesh = R"({
  "points": [[0, 1, 0], [0, 2, 0], [0.5, 0.5, 0], [0, 3, 0],
             [-1, 1, 0], [1, 1, 0], [1, 3, 0], [-1, 3, 0], [5, 0, 0], [6, 0, 0]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Hips", "BNWT": "hips"}},
    {"type": "BONE", "points": [1, 3], "tags": {"BONE": "Spine", "BNWT": "spine"}},
    {"type": "BONE", "points": [0, 2], "tags": {"BONE": "Hips"}},
    {"type": "BONE", "points": [2, 8], "tags": {"BONE": "Leg"}},
    {"type": "FACE", "points": [4, 5, 6, 7]},
    {"type": "LINE", "points": [8, 9]}
  ]
}
)";

// A closed chain of tips beside a good Ostrod.
constexpr const char* kRing = R"({
  "points": [[0, 0, 0], [0, 1, 0], [3, 0, 0], [3, 1, 0], [0, 0, 1]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "A"}},
    {"type": "BONE", "points": [1, 0], "tags": {"BONE": "B"}},
    {"type": "BONE", "points": [2, 3], "tags": {"BONE": "Fine"}},
    {"type": "FACE", "points": [2, 3, 4]}
  ]
}
)";

// Every vertex of the file's meshes, where its node puts it.
std::vector<test_support::Point3> VerticesOf(const std::string& path) {
    const test_support::GltfFile file(path);
    const test_support::GltfNodes nodes = test_support::NodesOf(file);
    std::vector<test_support::Point3> vertices;
    for (const int node : nodes.order) {
        const nlohmann::json& shown = file.Json()["nodes"][node];
        if (!shown.contains("mesh")) continue;
        for (const nlohmann::json& primitive : file.Json()["meshes"][shown["mesh"].get<int>()]["primitives"]) {
            const int positions = primitive["attributes"]["POSITION"];
            for (std::size_t v = 0; v < file.Count(positions); ++v)
                vertices.push_back(test_support::Apply(
                    nodes.world[std::size_t(node)], {file.Component(positions, v, 0), file.Component(positions, v, 1),
                                                     file.Component(positions, v, 2)}));
        }
    }
    return vertices;
}

// The prop of the test rigs, a box from (0.1, 0.2, 0) to (0.6, 0.5, 0.4) metres in Blender's axes
// (+Z up, -Y front): in glTF's, +Y up and +Z front, x from 0.1 to 0.6, y from 0 to 0.4, z from -0.5
// to -0.2. The corners the vertices stand at, each once, as bits (1 x, 2 y, 4 z at the far end);
// -1 for one at no corner.
std::vector<int> PropCorners(const std::vector<test_support::Point3>& vertices) {
    constexpr double kWithin = 1e-6;
    const std::array<std::array<double, 2>, 3> ends{{{0.1, 0.6}, {0, 0.4}, {-0.5, -0.2}}};
    std::vector<int> corners;
    for (const test_support::Point3& vertex : vertices) {
        int corner = 0;
        for (std::size_t axis = 0; axis < 3 && corner >= 0; ++axis) {
            if (std::fabs(vertex[axis] - ends[axis][1]) <= kWithin) corner |= 1 << axis;
            else if (std::fabs(vertex[axis] - ends[axis][0]) > kWithin) corner = -1;
        }
        corners.push_back(corner);
    }
    return corners;
}

class GltfOutput : public test_support::TestFolder {
protected:
    GltfOutput() : TestFolder("gltf-out") {}
    void SetUp() override {
        TestFolder::SetUp();
        mesh_ = Write("mesh.json", kMesh);
    }

    Outcome Host(const std::string& mesh, const std::string& script, const Words& options) {
        Words argv{OSTROD_HOST, "--module", OSTROD_MODULE, mesh, "--script", Write("session.script", script)};
        argv.insert(argv.end(), options.begin(), options.end());
        return test_support::RunProgram({.argv = argv, .folder = folder_});
    }

    std::string mesh_;
};

TEST_F(GltfOutput, GlbAndGltfWithItsBinAreWrittenAfterTheSessionAndPassTheValidator) {
    const std::string script = "drag \"Leg\" top\nrows\n";
    const Outcome glb = Host(mesh_, script, {"--out", "rig.glb"});
    ASSERT_EQ(glb.status, 0) << glb.err;
    const Outcome gltf = Host(mesh_, script, {"--out", "my rig.gltf"});
    ASSERT_EQ(gltf.status, 0) << gltf.err;
    EXPECT_TRUE(fs::exists(Path("my rig.bin")));
    EXPECT_NE(Slurp(Path("my rig.gltf")).find("\"uri\":\"my%20rig.bin\""), std::string::npos);
    EXPECT_TRUE(test_support::PassesGltfValidator({Path("rig.glb"), Path("my rig.gltf")}));
    // And the program reads both back, the .bin found by its escaped name.
    for (const char* written : {"rig.glb", "my rig.gltf"}) {
        const Outcome back = Host(Path(written), "rows\n", {});
        EXPECT_EQ(back.status, 0) << written << ": " << back.err;
        EXPECT_NE(back.out.find("Spine"), std::string::npos) << written;
    }
    // What glTF leaves out, and how the points are bound, said once each, naming the file.
    EXPECT_NE(glb.err.find("rig.glb: 1 polygon has fewer than three points"), std::string::npos) << glb.err;
    EXPECT_NE(glb.err.find("rig.glb: weight map names that name no weight map of the mesh weigh nothing: "
                           "\"hips\", \"spine\""),
              std::string::npos)
        << glb.err;
    EXPECT_NE(gltf.err.find("my rig.gltf: 4 points are weighed by no joint"), std::string::npos) << gltf.err;
}

TEST_F(GltfOutput, TheBinIsOneOfTheRunsOutputsWrittenWithTheOthersOrNotAtAll) {
    Write("old.gltf", "old");
    Write("old.bin", "old bytes");
    // A script that fails writes neither.
    const Outcome failed = Host(mesh_, "drag \"Nobody\" top\n", {"--out", "old.gltf"});
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(Slurp(Path("old.gltf")), "old");
    EXPECT_EQ(Slurp(Path("old.bin")), "old bytes");
    // Nor may it be another of the run's files.
    const Outcome logged = Host(mesh_, "rows\n", {"--out", "old.gltf", "--log", "old.bin"});
    EXPECT_EQ(logged.status, 2);
    EXPECT_EQ(logged.out, "") << "refused before the window opens";
    EXPECT_NE(logged.err.find("names the same file as the buffer of the .gltf"), std::string::npos) << logged.err;
    const std::string meshBin = Write("mesh.bin", kMesh);  // mesh JSON, read by its content
    const Outcome overMesh = Host(meshBin, "rows\n", {"--out", "mesh.gltf"});
    EXPECT_EQ(overMesh.status, 2);
    EXPECT_NE(overMesh.err.find("the buffer of the .gltf names the same file as MESH"), std::string::npos)
        << overMesh.err;
    EXPECT_EQ(Slurp(meshBin), kMesh);
}

TEST_F(GltfOutput, ANameOfAModelFormatOrAMeshGltfCannotHoldIsRefusedBeforeTheWindowOpens) {
    const struct {
        const char* name;
        std::string mesh;
        const char* out;
        const char* said;
    } cases[] = {
        {"an FBX", kMesh, "rig.fbx", "rig.fbx: is a name of a model format this program does not write"},
        {"a Collada file in capitals", kMesh, "rig.DAE", "rig.DAE: is a name of a model format"},
        {"a closed chain as glb", kRing, "ring.glb", "ring.glb: cannot be written as glTF: the Ostrods \"A\", \"B\""},
        {"a closed chain as gltf", kRing, "ring.gltf", "ring.gltf: cannot be written as glTF"},
    };
    for (const auto& c : cases) {
        const Outcome run = Host(Write("case.json", c.mesh), "rows\n", {"--out", c.out});
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_EQ(run.out, "") << c.name << ": the script did not run";
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(fs::exists(Path(c.out))) << c.name;
    }
    // Mesh JSON goes anywhere else: under another extension, or none.
    for (const char* out : {"rig.txt", "rig", "rig.JSON"}) {
        const Outcome run = Host(Write("case.json", kRing), "close\n", {"--out", out});
        EXPECT_EQ(run.status, 0) << out << ": " << run.err;
        EXPECT_EQ(Slurp(Path(out)).substr(0, 1), "{") << out;
    }
}

// A model with faces and no joints keeps its file's unit and axes all the same: an FBX prop in
// centimetres, with +Y or +Z up, goes out in metres with +Y up, as mesh JSON in between too, and
// comes back as it went.
TEST_F(GltfOutput, AModelWithoutJointsGoesOutInMetresWithYUpFromItsFilesUnitAndAxes) {
    const std::vector<int> everyCorner{0, 1, 2, 3, 4, 5, 6, 7};
    for (const char* prop : {"prop.fbx", "prop-zup.fbx"}) {
        const std::string fbx = std::string(OSTROD_TEST_RIGS) + "/" + prop;
        const Outcome out = Host(fbx, "close\n", {"--out", "prop.glb"});
        ASSERT_EQ(out.status, 0) << prop << ": " << out.err;
        std::vector<int> corners = PropCorners(VerticesOf(Path("prop.glb")));
        std::sort(corners.begin(), corners.end());
        EXPECT_EQ(corners, everyCorner) << prop;
        // Through mesh JSON: the same file.
        ASSERT_EQ(Host(fbx, "close\n", {"--out", "prop.json"}).status, 0) << prop;
        ASSERT_EQ(Host(Path("prop.json"), "close\n", {"--out", "again.glb"}).status, 0) << prop;
        EXPECT_EQ(Slurp(Path("again.glb")), Slurp(Path("prop.glb"))) << prop;
        // And the glb read back and written again stands where it stood.
        ASSERT_EQ(Host(Path("prop.glb"), "close\n", {"--out", "back.glb"}).status, 0) << prop;
        corners = PropCorners(VerticesOf(Path("back.glb")));
        std::sort(corners.begin(), corners.end());
        EXPECT_EQ(corners, everyCorner) << prop;
        EXPECT_TRUE(test_support::PassesGltfValidator({Path("prop.glb"), Path("back.glb")})) << prop;
    }
}

}  // namespace
