/*
 * Checks the JSON text of meshes in both directions, first in memory and then on disk. Canonical
 * texts must come back unchanged, loose ones in canonical form, and faulty ones must be refused
 * with the file, line and problem. Two tables feed the round trips and the refusals through one
 * test body each; the name handed to ParseMesh is just the label its errors carry. The disk tests
 * share a fixture that puts an old file in place before each test, so that they can tell a
 * replaced file from an untouched one.
 */
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <thread>

#include "platform/files/located_problem.h"
#include "platform/modeler/mesh_file.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace modeler {
namespace {

using test_support::Slurp;

// Canonical texts come back byte for byte.
struct RoundTrip {
    // Used as the test's name, so it has to be unique in the table and made of letters and digits.
    const char* name;
    const char* text;
};

// The number row holds values that a careless format would lose: the sign of -0.0, the largest
// finite double, the smallest one above zero, and 0.30000000000000004, which needs all 17 digits
// to differ from 0.3. The other rows fix the layout: empty lists stay on one line, "tags" is left
// out when there are none, accented letters stay as UTF-8, and a polygon may have no points or
// name one twice.
const RoundTrip kRoundTrips[] = {
    {"Empty", "{\n  \"points\": [],\n  \"polygons\": []\n}\n"},
    {"ExactNumbers",
     "{\n  \"points\": [\n"
     "    [0.1, -0.0, 1e-300],\n"
     "    [1.7976931348623157e+308, 5e-324, 0.30000000000000004],\n"
     "    [-123456789.0, 2.5, 9.007199254740992e+15]\n"
     "  ],\n  \"polygons\": []\n}\n"},
    {"TagsEscapedAndOrdered",
     "{\n  \"points\": [\n    [0.0, 0.0, 0.0],\n    [0.0, 1.0, 0.0]\n  ],\n  \"polygons\": [\n"
     "    {\"type\": \"BONE\", \"points\": [0, 1], \"tags\": {\"BNWT\": \"w\", \"BONE\": \"say \\\"hi\\\" \\\\ \\n\", "
     "\"PART\": \"\xC3\xA9t\xC3\xA9\"}},\n"
     "    {\"type\": \"FACE\", \"points\": [1, 0, 1]}\n"
     "  ]\n}\n"},
    {"NoPointsAndSelfLoop",
     "{\n  \"points\": [\n    [1.0, 2.0, 3.0]\n  ],\n  \"polygons\": [\n"
     "    {\"type\": \"BONE\", \"points\": []},\n"
     "    {\"type\": \"BONE\", \"points\": [0, 0]},\n"
     "    {\"type\": \"a b!\", \"points\": [0], \"tags\": {\"    \": \"\"}}\n"
     "  ]\n}\n"},
};

std::ostream& operator<<(std::ostream& out, const RoundTrip& c) { return out << c.name; }

class MeshFileRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(MeshFileRoundTrip, FormatsBackToTheSameText) {
    // The input is also the expected output, so a text belongs in the table only if it is
    // canonical already; a coordinate written 3e0 would come back as 3.0 and fail.
    EXPECT_EQ(FormatMesh(ParseMesh(GetParam().text, "t.json")), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, MeshFileRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(MeshFile, WritesTheCanonicalFormOfAnyValidText) {
    // Keys, tags and numbers are all out of canonical form: 1E2 must become 100.0, and BONE must
    // move ahead of PART. The polygon's point list [1, 0] has to stay as it is, because its order
    // carries meaning.
    const char* loose = R"({"polygons":[{"tags":{"PART":"b","BONE":"a"},"points":[1,0],"type":"BONE"}],
                            "points":[[0,1,2],[3e0,-4.5,1E2]]})";
    EXPECT_EQ(FormatMesh(ParseMesh(loose, "t.json")),
              "{\n  \"points\": [\n    [0.0, 1.0, 2.0],\n    [3.0, -4.5, 100.0]\n  ],\n  \"polygons\": [\n"
              "    {\"type\": \"BONE\", \"points\": [1, 0], \"tags\": {\"BONE\": \"a\", \"PART\": \"b\"}}\n  ]\n}\n");
}

TEST(MeshFile, ExampleMeshesSurviveAWriteAndRead) {
    for (const auto& entry : std::filesystem::directory_iterator(OSTROD_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        const Mesh first = ReadMeshFile(entry.path().string());
        const Mesh second = ParseMesh(FormatMesh(first), "again");
        // Stops the test on a mismatch, since the loop below indexes both lists with the first
        // one's size.
        ASSERT_EQ(first.Points().size(), second.Points().size());
        for (std::size_t i = 0; i < first.Points().size(); ++i) {
            EXPECT_EQ(first.Points()[i].position.x, second.Points()[i].position.x);
            EXPECT_EQ(first.Points()[i].position.y, second.Points()[i].position.y);
            EXPECT_EQ(first.Points()[i].position.z, second.Points()[i].position.z);
        }
        // Compares what the loop does not: the polygons' types, point lists and tags.
        EXPECT_EQ(FormatMesh(first), FormatMesh(second));
    }
}

// Ids depend on the text and not on the name given to the parser or on earlier parses, so a and b
// agree id for id.
TEST(MeshFile, TheSameTextGivesTheSameOpaqueIds) {
    const char* text = R"({"points": [[0,0,0],[1,1,1],[2,2,2]], "polygons": [{"type": "BONE", "points": [2, 1]}]})";
    const Mesh a = ParseMesh(text, "a");
    const Mesh b = ParseMesh(text, "b");
    for (std::size_t i = 0; i < a.Points().size(); ++i) {
        EXPECT_EQ(a.Points()[i].id, b.Points()[i].id);
        EXPECT_NE(a.Points()[i].id, 0u);
        // With three points an id must be above 3. Code that mistakes an id for an index then runs
        // out of range instead of quietly reaching a wrong point.
        EXPECT_GT(a.Points()[i].id, a.Points().size()) << "an id that looks like an index";
    }
    EXPECT_EQ(a.Polygons()[0].id, b.Polygons()[0].id);
    EXPECT_NE(a.Polygons()[0].id, a.Points()[0].id);
    // The indices 2 and 1 in the text have become the ids of those points, in the order written.
    EXPECT_EQ(a.Polygons()[0].points, (std::vector<PointId>{a.Points()[2].id, a.Points()[1].id}));
}

// Rejected texts: the line where the offending value starts, and what is wrong.
struct Malformed {
    const char* name;
    std::string text;
    int line;
    const char* message;
};

const char* kHead = "{\n  \"points\": [\n    [0, 0, 0],\n    [0, 1, 0]\n  ],\n  \"polygons\": [\n";  // 6 lines

std::string WithPolygon(const std::string& polygon) { return kHead + polygon + "\n  ]\n}\n"; }

std::string Deep(int depth) {
    std::string text = "{\"points\": [],\n\"polygons\": [\n";
    for (int i = 0; i < depth; ++i) text += "[";
    for (int i = 0; i < depth; ++i) text += "]";
    return text + "]}";
}

// A count of 3 gives "0,0,0". Point 0 exists and may be repeated, so the length of the list is the
// one thing that can be wrong.
std::string PolygonOfPoints(std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += i ? ",0" : "0";
    return "    {\"type\": \"BONE\", \"points\": [" + list + "]}";
}

const Malformed kMalformed[] = {
    {"SyntaxError", "{\n  \"points\": [\n    [0, 0, 0],,\n  ]\n}", 3, "syntax error"},
    {"Truncated", "{\n  \"points\": [\n", 3, "unexpected end of input"},
    {"NotAnObject", "\n[]", 2, "must be an object"},
    {"MissingPolygons", "{\"points\": []}", 1, "missing \"polygons\""},
    {"PointsNotAList", "{\n\"points\": {},\n\"polygons\": []}", 2, "must be a list"},
    {"UnknownTopKey", "{\"points\": [], \"polygons\": [],\n \"colour\": 1}", 2, "unknown key \"colour\""},
    {"PointOfTwo", "{\"points\": [\n[0, 0, 0],\n[0, 0]], \"polygons\": []}", 3, "three numbers"},
    {"PointOfText", "{\"points\": [\n[0, \"1\", 0]], \"polygons\": []}", 2, "must be a number"},
    {"Overflow", "{\"points\": [\n[0, 0, 0],\n[0,\n1e999, 0]], \"polygons\": []}", 4, "number overflow"},
    {"NaN", "{\"points\": [\n[NaN, 0, 0]], \"polygons\": []}", 2, "syntax error"},
    {"IndexOutOfRange", WithPolygon("    {\"type\": \"BONE\", \"points\": [0, 2]}"), 7, "out of range"},
    {"IndexNegative", WithPolygon("    {\"type\": \"BONE\",\n \"points\": [-1]}"), 8, "point index -1 is negative"},
    {"IndexNegativeZero", WithPolygon("    {\"type\": \"BONE\",\n \"points\": [-0]}"), 8, "point index -0 is negative"},
    {"IndexNotWhole", WithPolygon("    {\"type\": \"BONE\", \"points\": [\n1.0]}"), 8, "whole number"},
    {"IndexText", WithPolygon("    {\"type\": \"BONE\", \"points\": [\"0\"]}"), 7, "whole number"},
    {"TypeThreeLetters", WithPolygon("    {\"points\": [0],\n     \"type\": \"BON\"}"), 8, "four printable"},
    {"TypeFiveLetters", WithPolygon("    {\"type\": \"BONES\", \"points\": [0]}"), 7, "four printable"},
    {"TypeUnprintable", WithPolygon("    {\"type\": \"BO\\tE\", \"points\": [0]}"), 7, "four printable"},
    {"TypeNotText", WithPolygon("    {\"type\": 1112493637, \"points\": [0]}"), 7, "four printable"},
    {"MissingType", WithPolygon("    {\"points\": [0]}"), 7, "missing \"type\""},
    {"TagKeyLong",
     WithPolygon("    {\"type\": \"BONE\", \"points\": [0], \"tags\": {\n\"BONE\": \"a\",\n\"WEIGHT\": \"b\"}}"), 9,
     "tag key \"WEIGHT\""},
    {"TagValueNumber", WithPolygon("    {\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\":\n 3}}"), 8,
     "must be a string"},
    {"TagValueNul", WithPolygon("    {\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": \"a\\u0000b\"}}"), 7,
     "NUL"},
    {"TagsNotObject", WithPolygon("    {\"type\": \"BONE\", \"points\": [0], \"tags\": [\"BONE\"]}"), 7,
     "\"tags\" must be an object"},
    {"UnknownPolygonKey", WithPolygon("    {\"type\": \"BONE\", \"points\": [0], \"name\": \"x\"}"), 7,
     "unknown key \"name\""},
    {"PolygonNotObject", WithPolygon("    {\"type\": \"BONE\", \"points\": [0]},\n    7"), 8, "must be an object"},
    {"TooManyPointsInAPolygon", WithPolygon(PolygonOfPoints(kMaxPolygonPoints + 1)), 7, "more than 1023 points"},
    {"MostPointsInAPolygon", WithPolygon(PolygonOfPoints(kMaxPolygonPoints) + ", 1"), 7, "must be an object"},
    {"NestedTooDeep", Deep(kMaxNesting), 3, "nested more than"},
    // A key written twice: where it is written again, whatever object holds it.
    {"RepeatedTopKey", "{\"points\": [],\n\"polygons\": [],\n\n\"points\": []}", 4,
     "the key \"points\" is written twice"},
    {"RepeatedPolygonKey", WithPolygon("    {\"type\": \"BONE\", \"points\": [0],\n\"points\": [1]}"), 8,
     "the key \"points\" is written twice"},
    {"RepeatedTag",
     WithPolygon(
         "    {\"type\": \"BONE\", \"points\": [0]},\n    {\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": "
         "\"a\", \"PART\": \"b\",\n\n\"BONE\": \"c\"}}"),
     10, "the key \"BONE\" is written twice"},
    {"ByteOrderMark", "\xEF\xBB\xBF" + WithPolygon("    {\"type\": 7, \"points\": [0]}"), 7, "type must be"},
    {"CarriageReturns", "{\"points\": [],\r\"polygons\": [\r\n\r{\"type\": 7}]}", 4, "type must be"},
};

std::ostream& operator<<(std::ostream& out, const Malformed& c) { return out << c.name; }

class MeshFileRejects : public testing::TestWithParam<Malformed> {};

TEST_P(MeshFileRejects, NamingFileLineAndProblem) {
    try {
        ParseMesh(GetParam().text, "bad.json");
        FAIL() << "accepted";
    } catch (const files::ProblemError& e) {
        EXPECT_EQ(e.Problem().file, "bad.json");
        EXPECT_EQ(e.Problem().line, GetParam().line) << e.what();
        // The table holds just a telling part of the message, so the rest of its wording can
        // change without touching the rows.
        EXPECT_NE(e.Problem().message.find(GetParam().message), std::string::npos) << e.what();
        // Searching backwards from position 0 can match nowhere but at the start, so this checks
        // that the full text begins with, for example, "bad.json:3: ".
        EXPECT_EQ(std::string(e.what()).rfind("bad.json:" + std::to_string(GetParam().line) + ": ", 0), 0u) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MeshFileRejects, testing::ValuesIn(kMalformed),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(MeshFile, RefusesMoreThanTheMostPointsWithoutReadingThemAll) {
    std::string text = "{\"points\": [\n";
    text.reserve(2 * kMaxMeshElements + 64);
    for (std::size_t i = 0; i <= kMaxMeshElements; ++i) text += "0,\n";
    text += "oops";  // never reached: the count is refused first
    try {
        ParseMesh(text, "huge.json");
        FAIL() << "accepted";
    } catch (const files::ProblemError& e) {
        EXPECT_EQ(e.Problem().line, int(kMaxMeshElements) + 2) << e.what();
        EXPECT_NE(e.Problem().message.find("more than 4000000 points"), std::string::npos) << e.what();
    }
}

class MeshFileOnDisk : public test_support::TestFolder {
protected:
    MeshFileOnDisk() : TestFolder("modeler-mesh-file") {}
    // The old file is there before each test body runs: a write that succeeds has to replace it,
    // and one that fails has to leave it.
    void SetUp() override {
        TestFolder::SetUp();
        path_ = Write("mesh.json", kOld);
    }

    // Not a mesh text, so it cannot be mistaken for anything FormatMesh writes.
    static constexpr const char* kOld = "old contents";
    std::string path_;
};

TEST_F(MeshFileOnDisk, WriteReplacesTheFileWhole) {
    Mesh mesh;
    // Items in a braced list are evaluated from left to right, so (1, 2, 3) is sure to be added
    // first.
    mesh.AddPolygon(TagMake("BONE"), {mesh.AddPoint({1, 2, 3}), mesh.AddPoint({4, 5, 6})});
    WriteMeshFile(mesh, path_);
    EXPECT_EQ(Slurp(path_), FormatMesh(mesh));
    // The folder held just mesh.json before the write, so a count of one means that any file used
    // on the way is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1) << "a temporary left beside it";
}

TEST_F(MeshFileOnDisk, FailedWriteLeavesTheOldFile) {
    Mesh unwritable;
    // Reserving hands out an id without adding a point, so the polygon below refers to something
    // that has no index to be written.
    Point stray{unwritable.ReservePointId(), {}};
    unwritable.AddPolygon(TagMake("BONE"), {stray.id});  // names a point the mesh does not have
    EXPECT_THROW(WriteMeshFile(unwritable, path_), files::ProblemError);
    EXPECT_EQ(Slurp(path_), kOld);

    Mesh infinite;
    infinite.AddPoint({0, std::numeric_limits<double>::infinity(), 0});  // would read back as no number
    EXPECT_THROW(WriteMeshFile(infinite, path_), files::ProblemError);
    // Both meshes must be refused before the file is touched, since its old contents are compared
    // byte for byte after each attempt.
    EXPECT_EQ(Slurp(path_), kOld);
}

// A file that is not a regular one (a device such as /dev/null, a pipe) is written into, never
// replaced: renaming a new file over /dev/null would replace the device for the whole machine.
TEST_F(MeshFileOnDisk, NonRegularFileIsWrittenIntoAndLinksStay) {
    Mesh mesh;
    mesh.AddPoint({1, 2, 3});
    const std::string pipe = (folder_ / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string read;
    // Opening a pipe blocks until its other end is opened too, so reading and writing need
    // separate threads; on one thread the test would hang.
    std::thread reader([&] { read = Slurp(pipe); });
    WriteMeshFile(mesh, pipe);
    // The reader ends when the writer closes the pipe. Joining it first makes it sound to look at
    // the string the thread has filled.
    reader.join();
    EXPECT_EQ(read, FormatMesh(mesh));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));

    const std::filesystem::path link = folder_ / "link.json";
    std::filesystem::create_symlink(path_, link);
    // Written through the link: the new text has to appear in the file it points to, while the
    // link itself remains a link.
    WriteMeshFile(mesh, link.string());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Slurp(path_), FormatMesh(mesh));
}

TEST_F(MeshFileOnDisk, ReadNamesAFileThatIsNotThere) {
    try {
        ReadMeshFile((folder_ / "missing.json").string());
        FAIL();
    } catch (const files::ProblemError& e) {
        EXPECT_EQ(e.Problem().line, 0);
        EXPECT_NE(std::string(e.what()).find("missing.json: no such file"), std::string::npos);
    }
}

}  // namespace
}  // namespace modeler
