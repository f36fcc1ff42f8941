// The host program on model files of other programs: a rig opens, is dragged, renamed and saved
// as mesh JSON that opens the same again; a model without a skeleton opens and says so; a file
// assimp cannot read, or one that crashes it, ends with status 2 and a message naming the file,
// with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "formats/meshjson/mesh_file.h"
#include "tests/formats/import/import_fixture.h"
#include "tests/support/process.h"
#include "tests/support/slurp.h"

namespace import_test {
namespace {

namespace fs = std::filesystem;
using test_support::Outcome;

// Hips > Spine > Head > end site; Hips > Leg > end site.
constexpr const char* kRig = R"(HIERARCHY
ROOT Hips
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT Spine
  {
    OFFSET 0 1 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT Head
    {
      OFFSET 0 1.5 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 0 0.5 0
      }
    }
  }
  JOINT Leg
  {
    OFFSET 0.5 -0.25 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    End Site
    {
      OFFSET 0 -2 0
    }
  }
}
MOTION
Frames: 1
Frame Time: 0.0333333
0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
)";

// Each bone at its own joint: Hips has a row for each branch, the end sites are tips.
constexpr const char* kRigRows = "0\t1\tHips\t--\n1\t1\tSpine\t--\n2\t1\tHead\t--\n0\t1\tHips\t--\n1\t1\tLeg\t--\n\n";

class HostImport : public ScratchFolder {
protected:
    Outcome Host(const std::string& file, const std::string& script, std::vector<std::string> more = {}) {
        std::vector<std::string> words{OSTROD_HOST, file, "--script", Write("session.script", script)};
        words.insert(words.end(), more.begin(), more.end());
        return test_support::RunProgram({.argv = words});
    }
};

TEST_F(HostImport, ARigOpensIsDraggedRenamedAndSavedAsMeshJsonThatOpensTheSame) {
    const std::string rig = Write("rig.bvh", kRig);
    const Outcome opened = Host(rig, "rows\nclose\n");
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.out, kRigRows);
    EXPECT_EQ(opened.err, "");

    const std::string session =
        "drag \"Leg\" onto \"Spine\"\ndouble-click \"Head\" 0\ntype \"Skull\"\npress OK\nrows\nclose\n";
    const Outcome edited = Host(rig, session, {"--out", Path("rig.json")});
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(edited.out, "0\t1\tHips\t--\n1\t1\tSpine\t--\n2\t1\tSkull\t--\n2\t1\tLeg\t--\n0\t1\tHips\t--\n\n");
    const Outcome again = Host(Path("rig.json"), "rows\nclose\n");
    EXPECT_EQ(again.out, edited.out);
    const modeler::Mesh saved = meshjson::ReadMeshFile(Path("rig.json"));
    EXPECT_EQ(saved.Polygons()[3].tags.at(TagMake("PART")), "Skull");
}

TEST_F(HostImport, AModelWithoutASkeletonOpensAndSaysSo) {
    const std::string obj = Write("triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const Outcome run = Host(obj, "rows\nclose\n", {"--out", Path("out.json")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n");
    // First the import's notice; the window's own note on a mesh without Ostrods may follow.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), obj + ": no joints found\n");
    EXPECT_EQ(test_support::Slurp(Path("out.json")),
              "{\n  \"points\": [\n    [0.0, 0.0, 0.0],\n    [1.0, 0.0, 0.0],\n    [0.0, 1.0, 0.0]\n  ],\n"
              "  \"polygons\": [\n    {\"type\": \"FACE\", \"points\": [0, 1, 2]}\n  ]\n}\n");
}

TEST_F(HostImport, AFileAssimpCannotReadOrThatCrashesItIsRefusedNamingItWithNothingWritten) {
    const std::string junk = Write("junk.fbx", "Kaydara FBX Binary, and then nothing");
    const std::string deep = Write("deep.bvh", DeepBvh(kCrashingDepth));
    struct Case {
        std::string file;
        std::string message;
    };
    for (const Case& c : {Case{junk, junk + ": assimp cannot read it: "},
                          Case{deep, deep + ": importing crashed (signal 11, Segmentation fault)\n"}}) {
        const Outcome run = Host(c.file, "rows\nclose\n", {"--out", Path("out.json")});
        EXPECT_EQ(run.status, 2) << c.file;
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(Path("out.json")));
    }
}

}  // namespace
}  // namespace import_test
