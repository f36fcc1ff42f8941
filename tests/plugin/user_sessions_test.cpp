// Scripted sessions through the host program, one per way the window could show what the mesh does
// not hold or lose what the user typed: what the rows and the dialog show, and what the mesh file
// keeps afterwards.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formats/meshjson/mesh_file.h"
#include "standins/modeler/host.h"
#include "tests/support/process.h"
#include "tests/support/test_folder.h"

namespace plugin_test {
namespace {

// Texts too long for the node's cache (99 characters) and for the dialog (79).
const std::string kLong150(150, 'L');
// A two-byte character that the cache's cut at 99 would split.
const std::string kSplitAt99 = std::string(98, 'u') + "\xC3\xA9" + std::string(20, 'u');
// A two-byte character that the dialog's cut at 79 would split.
const std::string kSplitAt79 = std::string(78, 'd') + "\xC3\xA9" + std::string(10, 'd');

const std::string kLongTextsMesh =
    R"({"points": [[0, 0, 0], [0, 1, 0], [0, 2, 0], [0, 3, 0]], "polygons": [
      {"type": "BONE", "points": [0, 1], "tags": {"BONE": ")" +
    kSplitAt79 + R"(", "PART": ")" + kSplitAt79 + R"(", "BNWT": ")" + kLong150 + R"("}},
      {"type": "BONE", "points": [1, 2], "tags": {"BONE": ")" +
    kLong150 + R"("}},
      {"type": "BONE", "points": [2, 3], "tags": {"BONE": ")" +
    kSplitAt99 + R"("}}]})";

// Hip named; the second Ostrod unnamed with a weight map; the third named with empty text.
const std::string kUnnamedMesh = R"({"points": [[0, 0, 0], [0, 1, 0], [0, 2, 0], [0, 3, 0]], "polygons": [
      {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Hip"}},
      {"type": "BONE", "points": [1, 2], "tags": {"BNWT": "spine_w"}},
      {"type": "BONE", "points": [2, 3], "tags": {"BONE": "", "BNWT": "neck_w"}}]})";

// Loose and Other, each with a start of its own, beside Root.
const std::string kOwnStartsMesh = R"({"points": [[0, 0, 0], [0, 1, 0], [2, 0, 0], [2, 1, 0], [4, 0, 0], [4, 1, 0]],
    "polygons": [
      {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Root"}},
      {"type": "BONE", "points": [2, 3], "tags": {"BONE": "Loose"}},
      {"type": "BONE", "points": [4, 5], "tags": {"BONE": "Other"}}]})";

// Lower, below Upper, ends where Side ends: attaching Upper under Side would close a ring.
const std::string kSharedEndMesh = R"({"points": [[0, 0, 0], [0, 1, 0], [0, 2, 0], [3, 0, 0]], "polygons": [
      {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Upper"}},
      {"type": "BONE", "points": [1, 2], "tags": {"BONE": "Lower"}},
      {"type": "BONE", "points": [3, 2], "tags": {"BONE": "Side"}}]})";

struct SessionCase {
    const char* name;
    std::string mesh;  // an example's file name, or the mesh itself
    std::vector<std::string> options;
    const char* script;
    std::vector<std::string> shown;  // whole lines of the output, in this order
    // Polygons by index as written: each point's index and position, then the tags in code order.
    // Every polygon not listed is as it was.
    std::map<int, std::string> written;
    int pointsAdded = 0;  // to the mesh's points, less those removed
};

std::string Row(int depth, const std::string& name, const std::string& weightMap) {
    return std::to_string(depth) + "\t1\t" + name + "\t" + weightMap;
}

// clang-format off
const SessionCase kSessions[] = {
    {"WeightMapSetOnUnnamedOstrodShows", kUnnamedMesh, {},
     "double-click \"Bone 2\" 1\ntype \"chest_w\"\nenter\ndouble-click 2 1\ntype \"head_w\"\npress OK\nrows\n",
     {Row(0, "Hip", "--"), Row(1, "Bone 2", "chest_w"), Row(2, "", "head_w")},
     {{1, "1(0, 1, 0) 2(0, 2, 0) BNWT=chest_w"}, {2, "2(0, 2, 0) 3(0, 3, 0) BNWT=head_w BONE="}}},
    {"NameEmptiedStaysEmpty", "humanoid.json", {},
     "double-click \"Spine\" 0\ntype \"\"\npress OK\nrows\ndouble-click 1 0\nprint\npress OK\n",
     {Row(1, "", "spine"), Row(2, "Chest", "chest"), "|Name []                                        |"},
     {{3, "1(0, 1, 0) 2(0, 1.2, 0) BNWT=spine BONE= PART="}}},
    {"WeightMapClearedStaysCleared", "humanoid.json", {},
     "double-click \"Chest\" 1\ntype \"\"\npress OK\nrows\ndouble-click \"Chest\" 1\nprint\npress OK\n",
     {Row(2, "Chest", "--"), "|Name []                                        |"},
     {{4, "2(0, 1.2, 0) 3(0, 1.45, 0) BNWT= BONE=Chest PART=Chest"}}},
    {"LongNameShownTheSameAtEveryRead", kLongTextsMesh, {}, "rows\nrows\n",
     {Row(1, kLong150.substr(0, 99), "--"), Row(2, kSplitAt99.substr(0, 98), "--"),
      Row(1, kLong150.substr(0, 99), "--"), Row(2, kSplitAt99.substr(0, 98), "--")},
     {}},
    {"TextAcceptedAsPrefilledFromACutTextWritesNothing", kLongTextsMesh, {},
     "double-click 0 0\npress OK\ndouble-click 0 1\nenter\ndouble-click 1 0\npress OK\ndouble-click 2 0\npress OK\n"
     "rows\n",
     {Row(0, kSplitAt79, kLong150.substr(0, 99)), Row(1, kLong150.substr(0, 99), "--")},
     {}},
    {"DetachWithoutNewPointIsRefusedAndKeepsRenames", "humanoid.json", {"--fail-create-point", "1"},
     "double-click \"Spine\" 0\ntype \"Back\"\npress OK\ndrag \"Back\" top\nrows\ndouble-click \"Back\" 0\npress OK\n",
     {Row(0, "Pelvis", "pelvis"), Row(1, "Back", "spine"), Row(2, "Chest", "chest")},
     {{3, "1(0, 1, 0) 2(0, 1.2, 0) BNWT=spine BONE=Back PART=Back"}}},
    {"AttachedWithoutNewEditDropAtTopIsADetachRefused", "shared-starts.json", {"--refuse-edit", "2"},
     "drag \"LooseA\" onto \"LeftBranch\"\ndrag \"LooseA\" top\nrows\n",
     {Row(0, "Trunk", "--"), Row(1, "LeftBranch", "--"), Row(2, "LooseA", "--"), Row(1, "RightBranch", "--"),
      Row(0, "LooseB", "--")},
     {{3, "2(-1, 2, 0) 5(-2, 3, 0) BONE=LooseA"}}},
    {"AttachThatWouldMoveItsNewParentIsRefused", "shared-tips.json", {},
     "drag \"SecondToJoint\" onto \"FromJoint\"\nrows\n",
     {Row(0, "FirstToJoint", "--"), Row(1, "FromJoint", "--"), Row(0, "SecondToJoint", "--")},
     {}},
    // The third queryPolygon is the check's look at Lower, which holds Side's tip.
    {"RecordMissingDuringTheChecksRefusesTheAttach", kSharedEndMesh, {"--null-polygon", "3"},
     "drag \"Upper\" onto \"Side\"\nrows\n",
     {Row(0, "Upper", "--"), Row(1, "Lower", "--"), Row(0, "Side", "--")},
     {}},
    // The old start of an Ostrod attached from the top level goes with the free points, which the
    // edit after the move removes: without that edit it stays, used by nothing (point 2)...
    {"AttachWithoutNewEditLeavesTheOldStartUnused", kOwnStartsMesh, {"--refuse-edit", "2"},
     "drag \"Loose\" onto \"Root\"\nrows\n",
     {Row(0, "Root", "--"), Row(1, "Loose", "--"), Row(0, "Other", "--")},
     {{1, "1(0, 1, 0) 3(0, 2, 0) BONE=Loose"}}},
    // ...until a later detach or attach from the top level, through an edit, removes them all.
    {"ALaterAttachFromTheTopLevelRemovesTheStartLeftUnused", kOwnStartsMesh, {"--refuse-edit", "2"},
     "drag \"Loose\" onto \"Root\"\nclick 0\ndrag \"Other\" onto \"Root\"\nrows\n",
     {Row(0, "Root", "--"), Row(1, "Loose", "--"), Row(1, "Other", "--")},
     {{1, "1(0, 1, 0) 2(0, 2, 0) BONE=Loose"}, {2, "1(0, 1, 0) 3(0, 2, 0) BONE=Other"}}, -2},
    // A moved Ostrod's polygon is set to two points, its start and its tip: a third point leaves
    // it, and stays in the mesh for the face that holds it.
    {"AMoveLeavesAThreePointOstrodItsFirstTwo", "point-counts.json", {}, "drag \"ThreePoint\" top\nrows\n",
     {Row(0, "ThreePoint", "--"), Row(1, "Bone 4", "--")},
     {{2, "5(0, 1, 0) 2(0, 2, 0) BONE=ThreePoint"}}, 1},
    {"EmptyNameWithoutUsableEditShowsEmpty", "shared-starts.json", {"--refuse-edit", "2"},
     "double-click \"LooseB\" 0\ntype \"\"\npress OK\ndrag \"LooseA\" onto \"Trunk\"\nrows\n",
     {Row(0, "Trunk", "--"), Row(1, "LooseA", "--"), Row(1, "LeftBranch", "--"), Row(1, "RightBranch", "--"),
      Row(0, "", "--")},
     {{3, "1(0, 1, 0) 5(-1, 2, 0) BONE=LooseA"}, {4, "4(5, 0, 0) 6(6, 1, 0) BONE= PART="}}},
};
// clang-format on

void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

std::string PolygonText(const modeler::Mesh& mesh, const modeler::Polygon& polygon) {
    std::map<PointId, std::size_t> index;
    for (const modeler::Point& point : mesh.Points()) index.emplace(point.id, index.size());
    std::string text;
    for (PointId id : polygon.points) {
        text += (text.empty() ? "" : " ") + std::to_string(index.at(id)) +
                modeler::FormatPosition(mesh.FindPoint(id)->position);
    }
    for (const auto& [tag, value] : polygon.tags) text += " " + modeler::TagText(tag) + "=" + value;
    return text;
}

// Whether every line of shown is a whole line of out, in that order.
::testing::AssertionResult ShowsInOrder(const std::string& out, const std::vector<std::string>& shown) {
    std::size_t at = 0;
    for (const std::string& line : shown) {
        std::size_t found = out.find(line + "\n", at);
        while (found != std::string::npos && found != 0 && out[found - 1] != '\n')
            found = out.find(line + "\n", found + 1);
        if (found == std::string::npos) return ::testing::AssertionFailure() << "no line \"" << line << "\" in order";
        at = found + line.size() + 1;
    }
    return ::testing::AssertionSuccess();
}

class UserSessions : public test_support::TestFolder, public ::testing::WithParamInterface<SessionCase> {
protected:
    UserSessions() : TestFolder("user-session") {}
};

TEST_P(UserSessions, ShowWhatTheMeshKeeps) {
    const SessionCase& c = GetParam();
    const bool example = c.mesh.front() != '{';
    const std::string mesh = example ? std::string(OSTROD_EXAMPLES) + "/" + c.mesh : Write("mesh.json", c.mesh);
    const std::string out = Path("out.json");
    std::vector<std::string> words{
        OSTROD_HOST, mesh, "--module", OSTROD_MODULE_FILE, "--script", Write("session.script", c.script), "--out", out};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const test_support::Outcome run = test_support::RunProgram({.argv = words});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ShowsInOrder(run.out, c.shown)) << run.out;

    const modeler::Mesh before = meshjson::ReadMeshFile(mesh);
    const modeler::Mesh after = meshjson::ReadMeshFile(out);
    EXPECT_EQ(after.Points().size(), before.Points().size() + static_cast<std::size_t>(c.pointsAdded));
    ASSERT_EQ(after.Polygons().size(), before.Polygons().size());
    for (std::size_t i = 0; i < after.Polygons().size(); ++i) {
        const auto listed = c.written.find(static_cast<int>(i));
        const std::string expected =
            listed != c.written.end() ? listed->second : PolygonText(before, before.Polygons()[i]);
        EXPECT_EQ(PolygonText(after, after.Polygons()[i]), expected) << "polygon " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, UserSessions, ::testing::ValuesIn(kSessions),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace plugin_test
