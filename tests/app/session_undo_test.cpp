// Undo and redo in a session of ostrod-host with the real plug-in, from a script: every change
// that reached the mesh is taken back and made again one at a time, in order, and a session whose
// changes are all taken back writes the mesh byte for byte as it came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::Outcome;
using test_support::Slurp;
using Words = std::vector<std::string>;

// Root over Mid; Loose on its own, weighted with the free point; a free point, weighted too; a
// face over Root and Mid.
constexpr const char* kMesh = R"({
  "points": [[0, 0, 0], [0, 1, 0], [0, 2, 0], [1, 0.5, 0], [1, 1.7, 0], [4, 4, 4]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Root", "PART": "Root", "BNWT": "root"}},
    {"type": "BONE", "points": [1, 2], "tags": {"BONE": "Mid"}},
    {"type": "BONE", "points": [3, 4]},
    {"type": "FACE", "points": [0, 1, 2]}
  ],
  "weightMaps": [
    {"name": "root", "weights": [[5, 0.5], [0, 1], [1, 0.25]]},
    {"name": "loose", "weights": [[3, 1], [5, 0.125]]}
  ]
}
)";

class SessionUndo : public test_support::TestFolder {
protected:
    SessionUndo() : TestFolder("undo") {}
    void SetUp() override {
        TestFolder::SetUp();
        Write("given.json", kMesh);
        // The mesh as the program writes it, so that a session that changes nothing writes it
        // again byte for byte.
        const Outcome written = Host("given.json", "close\n", "mesh.json");
        ASSERT_EQ(written.status, 0) << written.err;
        mesh_ = Slurp(Path("mesh.json"));
    }

    Outcome Host(const std::string& mesh, const std::string& script, const std::string& out = "out.json") {
        const Words argv{OSTROD_HOST, "--module", OSTROD_MODULE,
                         Path(mesh),  "--script", Write("session.script", script),
                         "--out",     Path(out)};
        return test_support::RunProgram({.argv = argv});
    }
    // The mesh a script leaves, written.
    std::string After(const std::string& script) {
        const Outcome run = Host("mesh.json", script);
        EXPECT_EQ(run.status, 0) << script << run.err;
        return Slurp(Path("out.json"));
    }

    std::string mesh_;
};

TEST_F(SessionUndo, EveryChangeTakenBackWritesTheMeshAsItCame) {
    // Loose attached (its old start freed and removed, with its weight), Mid detached (the free
    // point removed with its weights), renames and weight maps, some waiting in the edit when the
    // undo comes.
    const char* const scripts[] = {
        "drag 2 onto 1\nundo\n",
        "drag \"Mid\" top\nundo\n",
        "double-click \"Mid\" 0\ntype \"Spine\"\nenter\nundo\n",
        "double-click 0 1\ntype \"pelvis\"\nenter\ndouble-click 2 0\ntype \"Arm\"\nenter\nundo\nundo\n",
        "drag 2 onto 1\ndouble-click 0 0\ntype \"Hips\"\nenter\ndrag \"Mid\" top\nundo\nundo\nundo\n",
    };
    for (const char* script : scripts) EXPECT_EQ(After(std::string(script) + "close\n"), mesh_) << script;
}

TEST_F(SessionUndo, UndoAndRedoGoOneStepAtATimeInOrder) {
    const std::string moved = After("drag 2 onto 1\nclose\n");
    const std::string movedAndRenamed = After("drag 2 onto 1\ndouble-click 0 0\ntype \"Hips\"\nenter\nclose\n");
    ASSERT_NE(moved, mesh_);
    ASSERT_NE(movedAndRenamed, moved);
    const struct {
        const char* script;
        const std::string& leaves;
    } cases[] = {
        {"drag 2 onto 1\ndouble-click 0 0\ntype \"Hips\"\nenter\nundo\n", moved},
        {"drag 2 onto 1\ndouble-click 0 0\ntype \"Hips\"\nenter\nundo\nundo\nredo\n", moved},
        {"drag 2 onto 1\ndouble-click 0 0\ntype \"Hips\"\nenter\nundo\nundo\nredo\nredo\n", movedAndRenamed},
        {"drag 2 onto 1\nundo\nredo\nundo\nredo\n", moved},
    };
    for (const auto& c : cases) EXPECT_EQ(After(std::string(c.script) + "close\n"), c.leaves) << c.script;
}

TEST_F(SessionUndo, NothingToTakeBackOrMakeAgainIsSaidAtItsLine) {
    const struct {
        const char* script;
        const char* said;  // at the script's last line
    } cases[] = {
        {"undo\n", ":1: nothing to undo\n"},
        {"redo\n", ":1: nothing to redo\n"},
        {"drag 2 onto 1\nundo\nundo\n", ":3: nothing to undo\n"},
        // A new change drops what could be made again.
        {"drag 2 onto 1\nundo\ndrag \"Mid\" top\nredo\n", ":4: nothing to redo\n"},
        {"drag 2 onto 1\nundo\ndouble-click 0 0\ntype \"X\"\nenter\nredo\n", ":6: nothing to redo\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Host("mesh.json", std::string(c.script) + "close\n");
        EXPECT_EQ(run.status, 0) << c.script << run.err;
        EXPECT_NE(run.err.find(Path("session.script") + c.said), std::string::npos) << c.script << run.err;
        EXPECT_EQ(run.err.find("undid"), std::string::npos) << "a script is not told what it took back";
    }
    // An undo in a dialog cannot apply, as any tree command there.
    const Outcome dialog = Host("mesh.json", "double-click 0 0\nundo\n");
    EXPECT_EQ(dialog.status, 2);
    EXPECT_NE(dialog.err.find("session.script:2: a dialog is open"), std::string::npos) << dialog.err;
}

TEST_F(SessionUndo, AllTakenBackLeavesNothingUnwritten) {
    const Words argv{OSTROD_HOST,       "--module", OSTROD_MODULE,
                     Path("mesh.json"), "--script", Write("session.script", "drag 2 onto 1\nundo\nclose\n")};
    const Outcome run = test_support::RunProgram({.argv = argv});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("the changes are not written"), std::string::npos) << run.err;
    const Outcome changed =
        test_support::RunProgram({.argv = {OSTROD_HOST, "--module", OSTROD_MODULE, Path("mesh.json"), "--script",
                                           Write("session.script", "drag 2 onto 1\nundo\nredo\nclose\n")}});
    EXPECT_NE(changed.err.find("the changes are not written"), std::string::npos) << changed.err;
}

}  // namespace
