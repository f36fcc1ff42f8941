// What ostrod-host tells the user about a session with the real plug-in, so that nothing is lost
// or refused without a word: a refused drop names its script line, a mesh without Ostrods or
// with Ostrods the tree cannot show says so, and changes that nothing writes are pointed out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/process.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::Outcome;
using Words = std::vector<std::string>;

namespace fs = std::filesystem;

// Root with Mid below it; Loose on its own; First and Second share a tip.
constexpr const char* kMesh = R"({
  "points": [[0, 0, 0], [0, 1, 0], [0, 2, 0], [1, 0, 0], [1, 1, 0], [2, 0, 0], [3, 0, 0], [2, 1, 0]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Root", "PART": "Root"}},
    {"type": "BONE", "points": [1, 2], "tags": {"BONE": "Mid"}},
    {"type": "BONE", "points": [3, 4], "tags": {"BONE": "Loose"}},
    {"type": "BONE", "points": [5, 7], "tags": {"BONE": "First"}},
    {"type": "BONE", "points": [6, 7], "tags": {"BONE": "Second"}}
  ]
}
)";

// Root with Stub below it, a polygon of one point; Loose, Lone of one point and Empty of none on
// their own.
constexpr const char* kShortOstrods = R"({
  "points": [[0, 0, 0], [0, 1, 0], [1, 0, 0], [1, 1, 0], [2, 0, 0]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Root"}},
    {"type": "BONE", "points": [1], "tags": {"BONE": "Stub"}},
    {"type": "BONE", "points": [2, 3], "tags": {"BONE": "Loose"}},
    {"type": "BONE", "points": [4], "tags": {"BONE": "Lone"}},
    {"type": "BONE", "points": [], "tags": {"BONE": "Empty"}}
  ]
}
)";

// Each test here runs the host as a separate program on a mesh and a script in the test's folder,
// then judges it by exit status, standard output and standard error alone. No state passes from
// one run to the next except through the files in that folder.
class SessionReports : public test_support::TestFolder {
protected:
    SessionReports() : TestFolder("reports") {}
    // gtest calls this before each test, so every test starts with both meshes written, whatever
    // an earlier test did with its own.
    void SetUp() override {
        TestFolder::SetUp();
        Write("mesh.json", kMesh);
        Write("short.json", kShortOstrods);
    }

    // Takes the mesh as a name within the test folder, not a path, and the script as its text. The
    // script goes under the same name, session.script, on every call, which is the name the tests
    // look for in messages. A file named in the options is passed on as given, so the caller must
    // wrap it in Path itself.
    Outcome Host(const std::string& mesh, const std::string& script, const Words& options = {}) {
        Words argv{OSTROD_HOST, "--module", OSTROD_MODULE, Path(mesh), "--script", Write("session.script", script)};
        argv.insert(argv.end(), options.begin(), options.end());
        return test_support::RunProgram({.argv = argv});
    }
};

// A refused drop is a message and not a failure: the session goes on and still exits with 0. The
// cases cover refusals that come from the tree, from Ostrods with fewer than two points, and from
// a host told by an option to withhold something.
TEST_F(SessionReports, ARefusedDropNamesItsScriptLineAndWhy) {
    // With --null-polygon 1 the message names the dragged Ostrod and with 2 the new parent, so
    // these two cases also fix the order in which the two records are asked for.
    const struct {
        const char* name;
        std::string script;
        Words options;
        std::string said;  // empty: nothing is said about the drop
        // Last and with a default, so that only the cases about short Ostrods need to name a mesh.
        const char* mesh = "mesh.json";
    } cases[] = {
        {"into its own subtree",
         "drag \"Root\" onto \"Mid\"\n",
         {},
         ":1: the drop was refused: \"Mid\" lies below \"Root\", the Ostrod dragged\n"},
        {"onto itself",
         "rows\n# a comment\ndrag \"Mid\" onto \"Mid\"\n",
         {},
         ":3: the drop was refused: \"Mid\" was dropped onto itself\n"},
        {"an attach that would drag the new parent's tip",
         "drag \"First\" onto \"Second\"\n",
         {},
         ":1: the drop was refused: moving \"First\" would move a point of \"Second\" with it\n"},
        {"no edit to work through",
         "drag \"Loose\" onto \"Mid\"\ndrag \"Mid\" top\n",
         {"--refuse-edit", "2"},
         ":2: the drop was refused: the host granted the window no edit after a move; a refresh asks again\n"},
        {"a one-point Ostrod dropped onto another",
         "drag \"Lone\" onto \"Root\"\n",
         {},
         ":1: the drop was refused: \"Lone\" has no tip (its polygon has one point): it cannot move\n",
         "short.json"},
        {"a one-point Ostrod dropped at the top level",
         "drag \"Stub\" top\n",
         {},
         ":1: the drop was refused: \"Stub\" has no tip (its polygon has one point): it cannot move\n",
         "short.json"},
        {"an Ostrod without points",
         "drag \"Empty\" onto \"Root\"\n",
         {},
         ":1: the drop was refused: \"Empty\" has no tip (its polygon has no points): it cannot move\n",
         "short.json"},
        {"onto a one-point Ostrod",
         "drag \"Loose\" onto \"Lone\"\n",
         {},
         ":1: the drop was refused: \"Lone\" has no tip (its polygon has one point) for \"Loose\" to start at\n",
         "short.json"},
        {"the dragged Ostrod's record not given",
         "drag \"Loose\" onto \"Mid\"\n",
         {"--null-polygon", "1"},
         ":1: the drop was refused: the host gave no record of \"Loose\"'s polygon\n"},
        {"the new parent's record not given",
         "drag \"Loose\" onto \"Mid\"\n",
         {"--null-polygon", "2"},
         ":1: the drop was refused: the host gave no record of \"Mid\"'s polygon\n"},
        {"no start point made for a detach",
         "drag \"Mid\" top\n",
         {"--fail-create-point", "1"},
         ":1: the drop was refused: the host made no start point of its own for \"Mid\"\n"},
        {"a drop that moves", "drag \"Loose\" onto \"Mid\"\n", {}, ""},
        {"a top-level reorder", "drag \"Loose\" top\ndrag \"Loose\" top 2\n", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the case itself is const. Every case gets an --out, so a drop that does
        // move has somewhere to be written and the note about unwritten changes stays out of the
        // output.
        Words options = c.options;
        options.insert(options.end(), {"--out", Path("out.json")});
        const Outcome run = Host(c.mesh, c.script, options);
        EXPECT_EQ(run.status, 0) << run.err;
        // For a drop that should go through, the search is for the bare word "refused", so a
        // refusal with any reason fails the case, not just one with a known wording.
        const std::size_t at = run.err.find(c.said.empty() ? "refused" : c.said);
        if (c.said.empty()) {
            EXPECT_EQ(at, std::string::npos) << run.err;
        } else {
            // Must stop the case here: the next check searches backwards from this position, which
            // means nothing when the text was not found.
            ASSERT_NE(at, std::string::npos) << run.err;
            // The script's path must open the very line that holds the message. The right side is
            // where that line starts: one past the newline before it. On the first line there is
            // no such newline, and npos + 1 wraps to 0, which is again the right start.
            EXPECT_EQ(run.err.rfind(Path("session.script"), at), run.err.rfind('\n', at) + 1) << run.err;
        }
    }
}

TEST_F(SessionReports, AMeshWithoutOstrodsSaysSoAndPointsOutTheCaseOfTypes) {
    // Two polygons typed "bone" and one typed "Bone": the spellings are counted apart, which
    // brings out both the plural and the singular wording below.
    Write("lower.json", R"({"points": [[0, 0, 0], [0, 1, 0]], "polygons": [
        {"type": "bone", "points": [0, 1]}, {"type": "bone", "points": [1, 0]}, {"type": "Bone", "points": [0, 1]}]})");
    const Outcome run = Host("lower.json", "rows\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // With no Ostrods, rows prints just the blank line that ends a listing.
    EXPECT_EQ(run.out, "\n");
    EXPECT_NE(run.err.find(Path("lower.json") + ": no polygon has the type \"BONE\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("2 polygons have the type \"bone\", which is not an Ostrod: types are case-sensitive"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1 polygon has the type \"Bone\""), std::string::npos) << run.err;

    // The counterpart: on a mesh that has Ostrods, the type must not be mentioned at all.
    const Outcome fine = Host("mesh.json", "rows\n");
    EXPECT_EQ(fine.err.find("BONE"), std::string::npos) << fine.err;
}

TEST_F(SessionReports, OstrodsHiddenInClosedChainsAreCountedAndNamedOnce) {
    // Copied into the test folder because Host looks for its mesh there, and the expected message
    // begins with that path.
    fs::copy_file(fs::path(OSTROD_EXAMPLES) / "rings.json", Path("rings.json"));
    const std::string said = Path("rings.json") +
                             ": 3 Ostrods are not shown: they are in closed chains of tips, which have no way up to "
                             "the top level (\"RingA\", \"RingB\", \"SelfLoop\")\n";
    // The tree is listed twice with a click between, which gives the note a chance to be repeated.
    const Outcome run = Host("rings.json", "rows\nclick 0\nrows\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // An assertion, since the next line searches from the end of this match; with npos that sum
    // would wrap round to an unrelated position.
    ASSERT_NE(run.err.find(said), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not shown", run.err.find(said) + said.size()), std::string::npos) << "said once";

    // The first few by name, the rest counted; an unnamed one as the window would name it.
    std::string points, polygons;
    // Builds seven self-loops, each starting and ending at its own point. Index 0 gives {"type":
    // "BONE", "points": [0, 0]} without a name, index 1 gives points [1, 1] with the name L1, and
    // so on up to L6.
    for (int index = 0; index < 7; ++index) {
        const std::string at = std::to_string(index);
        points += (index ? ", [" : "[") + at + ", 0, 0]";
        // The first piece is made a std::string because two string literals cannot be joined with
        // +.
        polygons += std::string(index ? ", " : "") + R"({"type": "BONE", "points": [)" + at + ", " + at + "]" +
                    (index ? R"(, "tags": {"BONE": "L)" + at + "\"}}" : "}");
    }
    Write("loops.json", R"({"points": [)" + points + R"(], "polygons": [)" + polygons + "]}");
    const Outcome many = Host("loops.json", "rows\n");
    // Seven hidden, five named, so "and 2 more"; the unnamed first one appears as "Bone 1".
    EXPECT_NE(many.err.find(": 7 Ostrods are not shown: "), std::string::npos) << many.err;
    EXPECT_NE(many.err.find("(\"Bone 1\", \"L1\", \"L2\", \"L3\", \"L4\" and 2 more)\n"), std::string::npos)
        << many.err;

    const Outcome fine = Host("mesh.json", "rows\n");
    EXPECT_EQ(fine.err.find("not shown"), std::string::npos) << fine.err;
    // Nor is an Ostrod that a toolkit failure left out of the tree taken for one in a chain.
    // The 8th failable operation: the window's five, Root's node, the first block of the build's
    // index, then Mid's node.
    const Outcome failed = Host("mesh.json", "rows\n", {"--fail-toolkit", "8"});
    // Shows that the failure did hit Mid. If the number of operations before Mid's node changes,
    // this check fails and the 8 must be counted anew; without it the next check could pass on a
    // run that left nothing out.
    EXPECT_EQ(failed.out.find("Mid"), std::string::npos) << "the failure left Mid out: " << failed.out;
    EXPECT_EQ(failed.err.find("not shown"), std::string::npos) << failed.err;
}

// Arm hangs from the ring of A and B, or from a self-loop. Linked before the ring closes, it goes
// with the ring and is said to hang from it; linked after, it stays at the top level.
TEST_F(SessionReports, AnOstrodHangingFromAClosedChainIsSaidToHangFromIt) {
    // A runs from point 0 to point 1 and B back again, so together they close a ring. Arm starts
    // at point 1, which is the tip of A and also of Loop.
    const std::string a = R"({"type": "BONE", "points": [0, 1], "tags": {"BONE": "A"}})";
    const std::string b = R"({"type": "BONE", "points": [1, 0], "tags": {"BONE": "B"}})";
    const std::string arm = R"({"type": "BONE", "points": [1, 2], "tags": {"BONE": "Arm"}})";
    const std::string loop = R"({"type": "BONE", "points": [1, 1], "tags": {"BONE": "Loop"}})";
    const struct {
        const char* name;
        // The order of the polygons is what the first two cases differ in: the same three Ostrods
        // give another tree and another note. The rows are the whole of standard output, so a tree
        // with everything hidden is a lone newline.
        std::string polygons, rows, said;
    } cases[] = {
        {"linked before the ring closes", a + ", " + arm + ", " + b, "\n",
         "3 Ostrods are not shown, with no way up to the top level: 2 in closed chains of tips (\"A\", \"B\") and 1 "
         "hanging from them (\"Arm\")"},
        {"linked after", a + ", " + b + ", " + arm, "0\t1\tArm\t--\n\n",
         "2 Ostrods are not shown: they are in closed chains of tips, which have no way up to the top level (\"A\", "
         "\"B\")"},
        {"below a self-loop", arm + ", " + loop, "\n",
         "2 Ostrods are not shown, with no way up to the top level: 1 in a closed chain of tips (\"Loop\") and 1 "
         "hanging "
         "from it (\"Arm\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("ring.json", R"({"points": [[0, 0, 0], [0, 1, 0], [1, 1, 0]], "polygons": [)" + c.polygons + "]}");
        const Outcome run = Host("ring.json", "rows\n");
        EXPECT_EQ(run.out, c.rows);
        // The newline at the end is part of the match, so the note must stop there: in the second
        // case nothing about hanging Ostrods may follow the names of the ring.
        EXPECT_NE(run.err.find(Path("ring.json") + ": " + c.said + "\n"), std::string::npos) << run.err;
    }
}

// The warning depends on whether the mesh itself changed. Confirming a rename without typing
// leaves the name as it was, and dragging Loose, already at the top level, to the top only
// reorders the window, so neither counts as a change.
TEST_F(SessionReports, ChangesThatNothingWritesArePointedOut) {
    const struct {
        const char* name;
        std::string script;
        Words options;
        // Whether the note is expected; a case with false fails if the note appears.
        bool warned;
    } cases[] = {
        {"a move without --out", "drag \"Loose\" onto \"Mid\"\n", {}, true},
        {"a rename without --out", "double-click \"Loose\" 0\ntype \"Arm\"\nenter\n", {}, true},
        {"a rename with --out", "double-click \"Loose\" 0\ntype \"Arm\"\nenter\n", {"--out", Path("o.json")}, false},
        {"the same name again", "double-click \"Root\" 0\nenter\n", {}, false},
        {"only a reorder", "drag \"Loose\" top\n", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Host("mesh.json", c.script, c.options);
        EXPECT_EQ(run.status, 0) << run.err;
        // Compares found with expected, so one check serves the cases that warn and those that
        // must stay silent.
        EXPECT_EQ(run.err.find("the mesh was changed, but the changes are not written anywhere: give --out FILE") !=
                      std::string::npos,
                  c.warned)
            << run.err;
    }
}

}  // namespace
