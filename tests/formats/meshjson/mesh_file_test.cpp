/*
 * Checks the reading and writing of mesh JSON from several sides: canonical texts must come back
 * byte for byte, broken texts must be refused with the right line and message, and written files
 * must replace or spare what was on disk. FormatMesh serves as the yardstick, since two meshes
 * count as equal when their canonical texts are equal. Tables of texts feed parameterised tests
 * and are used again by the tests of the quick reader, which is held against the reference reader
 * and against its own AVX2 build. Helpers near the tables build texts whose line numbers are
 * known, so a change to a helper's leading lines shifts the lines the table expects. The last
 * group works in a folder with one old file, whose contents show whether a failed write touched
 * it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <thread>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "base/files/input_file.h"
#include "base/files/text_lines.h"
#include "base/problems/located_problem.h"
#include "formats/meshjson/mesh_file.h"
#include "formats/meshjson/mesh_file_quick.h"
#include "tests/support/seeded_random.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace meshjson {
namespace {

using modeler::Point;
using modeler::Polygon;
using modeler::Tags;

using test_support::Slurp;

// Canonical texts come back byte for byte.
struct RoundTrip {
    // Becomes part of the test's name, so it must be unique in its table and made of ASCII
    // letters, digits and underscores, or GoogleTest refuses to register the suite.
    const char* name;
    // Must already be in the form FormatMesh writes, down to spaces and the final newline, because
    // the output is compared with it directly.
    const char* text;
};

// ExactNumbers holds the choice between notations: 1e+16 (5 characters) beats 17 digits, while
// 123456789012345683968 (21) beats 1.2345678901234568e+20 (22). 0.00012 and 1.2e-04 both take 7
// characters, and the tie goes to fixed notation. OneByteOrderMarkIsSkipped takes the entry at
// index 2, and the quick reader's tests walk the whole table, so a new entry must be a text that
// the quick reader takes as well.
const RoundTrip kRoundTrips[] = {
    {"Empty", "{\n  \"points\": [],\n  \"polygons\": []\n}\n"},
    {"ExactNumbers",
     "{\n  \"points\": [\n"
     "    [0.1, -0.0, 1e-300],\n"
     "    [1.7976931348623157e+308, 5e-324, 0.30000000000000004],\n"
     "    [-123456789.0, 2.5, 9007199254740992.0],\n"
     "    [1234567890123456.8, 1e+16, 123456789012345683968.0],\n"
     "    [1e-04, 0.00012, 1.2345e-05]\n"
     "  ],\n  \"polygons\": []\n}\n"},
    {"TagsEscapedAndOrdered",
     "{\n  \"points\": [\n    [0.0, 0.0, 0.0],\n    [0.0, 1.0, 0.0]\n  ],\n  \"polygons\": [\n"
     "    {\"type\": \"BONE\", \"points\": [0, 1], \"tags\": {\"BNWT\": \"w\", \"BONE\": \"say \\\"hi\\\" \\\\ \\n\", "
     "\"PART\": \"\xC3\xA9t\xC3\xA9\"}},\n"
     "    {\"type\": \"FACE\", \"points\": [1, 0, 1]}\n"
     "  ]\n}\n"},
    {"WeightMaps",
     "{\n  \"points\": [\n    [0.0, 0.0, 0.0],\n    [0.0, 1.0, 0.0]\n  ],\n  \"polygons\": [],\n  \"weightMaps\": [\n"
     "    {\"name\": \"hip\", \"weights\": [[1, 0.5], [0, 1.0]]},\n"
     "    {\"name\": \"say \\\"hi\\\" \\\\ \\n\xC3\xA9\", \"weights\": []},\n"
     "    {\"name\": \" \", \"weights\": [[0, 0.0], [1, 1.7976931348623157e+308]]},\n"
     "    {\"name\": \"-0\", \"weights\": [[0, -0.0], [1, 5e-324]]}\n"
     "  ]\n}\n"},
    // A backslash alone is written escaped, as a quote is: "Arm\Left" written raw would not read.
    {"LoneBackslash",
     "{\n  \"points\": [\n    [0.0, 0.0, 0.0]\n  ],\n  \"polygons\": [\n"
     "    {\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": \"Arm\\\\Left\"}}\n  ]\n}\n"},
    {"NoPointsAndSelfLoop",
     "{\n  \"points\": [\n    [1.0, 2.0, 3.0]\n  ],\n  \"polygons\": [\n"
     "    {\"type\": \"BONE\", \"points\": []},\n"
     "    {\"type\": \"BONE\", \"points\": [0, 0]},\n"
     "    {\"type\": \"a b!\", \"points\": [0], \"tags\": {\"    \": \"\"}}\n"
     "  ]\n}\n"},
};

// GoogleTest finds this operator when it prints a parameter; without it a failure would show the
// bytes of the struct instead of the case's name.
std::ostream& operator<<(std::ostream& out, const RoundTrip& c) { return out << c.name; }

class MeshFileRoundTrip : public testing::TestWithParam<RoundTrip> {};

// The text as files::ReadInputFile reads it: room past its end, which ParseMeshText reads where it
// is.
std::string AsRead(const std::string& text) {
    // The room is reserved before the text goes in, so that assign finds it large enough and keeps
    // it. A plain copy of the text would promise no spare capacity.
    std::string read;
    read.reserve(text.size() + files::kReadAheadBytes);
    read.assign(text);
    return read;
}

// Takes each text through both entry points, ParseMesh and ParseMeshText, since the second reads
// the text in place and has a precondition that the first does not share.
TEST_P(MeshFileRoundTrip, FormatsBackToTheSameText) {
    EXPECT_EQ(meshjson::FormatMesh(meshjson::ParseMesh(GetParam().text, "t.json")), GetParam().text);
    const std::string read = AsRead(GetParam().text);
    // Checks the precondition of ParseMeshText before the call: a string may drop spare capacity
    // when it is copied, and the parser would then read past the storage.
    ASSERT_GE(read.capacity() - read.size(), files::kReadAheadBytes);
    EXPECT_EQ(meshjson::FormatMesh(meshjson::ParseMeshText(read, "t.json")), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, MeshFileRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& param) { return std::string(param.param.name); });

// The input puts the polygons before the points, the type last and PART before BONE, and writes
// numbers as 3e0 and 1E2. The output has the points first, each polygon as type, points, tags, the
// tags in order of their keys, and 1E2 as 100.0.
TEST(MeshFile, WritesTheCanonicalFormOfAnyValidText) {
    // The raw string spans two source lines, so the text also holds a newline and a run of spaces
    // between members, which must leave no trace in the output.
    const char* loose = R"({"polygons":[{"tags":{"PART":"b","BONE":"a"},"points":[1,0],"type":"BONE"}],
                            "points":[[0,1,2],[3e0,-4.5,1E2]]})";
    EXPECT_EQ(meshjson::FormatMesh(meshjson::ParseMesh(loose, "t.json")),
              "{\n  \"points\": [\n    [0.0, 1.0, 2.0],\n    [3.0, -4.5, 100.0]\n  ],\n  \"polygons\": [\n"
              "    {\"type\": \"BONE\", \"points\": [1, 0], \"tags\": {\"BONE\": \"a\", \"PART\": \"b\"}}\n  ]\n}\n");
}

// The length of the shortest text that reads back as the value, found apart from the writer: the
// fewest digits that read back (printf's, read by strtod), laid out in fixed notation or in
// printf's scientific one, whichever is shorter.
std::size_t ShortestLength(double value) {
    // signbit rather than a comparison with 0, because -0.0 is not less than 0 and yet is written
    // with its minus sign.
    const std::size_t sign = std::signbit(value) ? 1 : 0;
    if (value == 0) return sign + 1;
    // Seventeen significant digits are enough to tell any double from its neighbours, so for a
    // finite value the loop returns before it runs out.
    for (int digits = 1; digits <= 17; ++digits) {
        char scientific[64];
        // The precision of %e counts the digits after the point, hence one less than the number of
        // significant digits.
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
        if (std::strtod(scientific, nullptr) != value) continue;
        // atoi takes the sign and the leading zero of printf's exponent: "e-05" gives -5 and
        // "e+16" gives 16.
        const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
        // Three layouts. A whole number needs exponent + 1 digits: 1.5e3 is 1500, 4 characters.
        // With the point inside the digits there is one character more than digits: 1.25 takes 4.
        // Below 1 come "0.", then -exponent - 1 zeros, then the digits: 1.2e-4 has 2 digits and
        // exponent -4, so 2 + 1 + 4 = 7, the length of 0.00012.
        const std::size_t fixed = exponent >= digits - 1 ? std::size_t(exponent + 1)
                                  : exponent >= 0        ? std::size_t(digits + 1)
                                                         : std::size_t(digits + 1 - exponent);
        // The scientific text already holds its minus sign, while the fixed length was worked out
        // from digits alone and has it added here.
        return std::min(std::strlen(scientific), sign + fixed);
    }
    return 0;
}

// Every coordinate is written as the shortest text that reads back as the same double, in every
// range (the ".0" of a whole number aside), fixed notation where it is as short as scientific.
TEST(MeshFile, WritesEveryNumberAsTheShortestTextThatReadsBack) {
    // Chosen values come first, so the edges are tried whatever the random ones turn out to be:
    // both zeros, the smallest and the largest double, and powers of ten on either side of the
    // change from fixed to scientific notation.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  1e15,
                                  1e16,
                                  123456789012345.0,
                                  1e-4,
                                  1e-5,
                                  1.5e-5,
                                  1e21,
                                  5e-324,
                                  1e300,
                                  -2.5e-7,
                                  1.7976931348623157e308,
                                  100.0,
                                  1000.0,
                                  0.001,
                                  0.0001,
                                  9.007199254740992e15,
                                  1234567890123456.0};
    test_support::SeededRandom random(5);
    // Each round adds two or three values, so the list ends with between 40,000 and 40,002 of
    // them.
    while (values.size() < 40000) {
        // Two 32-bit draws make one 64-bit pattern, which spreads the values over the whole range
        // of exponents; drawing from a numeric range would hardly ever reach the tiny ones.
        const std::uint64_t bits = (std::uint64_t(random.Below(0xFFFFFFFFu)) << 32) | random.Below(0xFFFFFFFFu);
        double value;
        // memcpy turns the bits into a double without breaking the aliasing rules, as a cast of
        // the pointer would.
        std::memcpy(&value, &bits, sizeof value);
        // Patterns with every exponent bit set are infinities or NaNs, which have no number to be
        // written as.
        if (std::isfinite(value)) values.push_back(value);
        // Every decade from 1e-22 to 1e24, whole and with a fraction.
        const double decade = std::pow(10.0, random.Between(-22, 24));
        // The factor runs from 1 up to 2, so the value stays within the decade while its digits
        // vary.
        values.push_back(decade * (1 + random.Below(1'000'000'000) / 1e9));
        // For the small decades this rounds to 0, which does no harm; from 1 upwards it gives
        // whole numbers, the ones that are written with ".0".
        values.push_back(std::round(decade * (1 + random.Below(1000) / 1e3)));
    }
    for (const double value : values) {
        const std::string text = meshjson::NumberText(value);
        double back = 0;
        // from_chars is independent of the locale, and an empty error code means that a number was
        // read and was in range.
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), back).ec, std::errc()) << text;
        // The signs are compared as well, since -0.0 == 0.0 would let a lost minus sign pass.
        ASSERT_TRUE(back == value && std::signbit(back) == std::signbit(value)) << text;
        // A text with an exponent is left alone: there the two characters are part of the shortest
        // length. "100.0" counts as 3, as ShortestLength(100) does.
        const bool whole = text.find('e') == std::string::npos && text.ends_with(".0");
        const std::size_t length = text.size() - (whole ? 2 : 0);
        ASSERT_EQ(length, ShortestLength(value)) << text;
        // As short in fixed notation as in scientific: fixed.
        if (text.find('e') != std::string::npos) {
            // Room for the longest case: the largest double has 309 digits before its point, and a
            // minus sign may come first.
            char fixed[400];
            // With no decimals the text reads back equal for a whole number, so those are the
            // values this judges. 1e+16 passes because its 17 digits are longer than 5 characters;
            // a fraction passes because its rounded text reads back as another value.
            std::snprintf(fixed, sizeof fixed, "%.0f", value);
            EXPECT_FALSE(std::strtod(fixed, nullptr) == value && std::strlen(fixed) <= length) << text << " " << fixed;
        }
    }
}

// The text is made in pieces of 4,096 points or polygons, side by side, by up to eight workers
// that each make every eighth piece in the room of their last: a mesh of one piece, of one piece
// and one more, and of so many that every worker makes several, each comes out as the plain
// line-by-line form.
TEST(MeshFile, ALargeMeshIsWrittenInPiecesThatJoinIntoTheOneText) {
    // The last count is 65,541: sixteen full pieces and one of 5. With eight workers taking every
    // eighth piece, the first makes pieces 0, 8 and 16 and the others two each, so the reuse of a
    // worker's room is tried too.
    for (const std::size_t count : {std::size_t(4096), std::size_t(4097), std::size_t(8 * 4096 * 2 + 5)}) {
        SCOPED_TRACE(count);
        Mesh mesh;
        // The expected text is built here line by line, apart from the writer's pieces; the
        // numbers alone go through NumberText, which has its own test.
        std::string points;
        std::string polygons;
        for (std::size_t i = 0; i < count; ++i) {
            // The coordinates differ in length from point to point, so pieces differ in size, and
            // a piece put in the wrong place or cut short changes the text. For i = 0 the second
            // one is -0.0.
            const Vec3 at{double(i) * 0.1, -double(i), 1.0 / double(i + 1)};
            mesh.AddPoint(at);
            points += (i ? ",\n    [" : "\n    [") + meshjson::NumberText(at.x) + ", " + meshjson::NumberText(at.y) +
                      ", " + meshjson::NumberText(at.z) + "]";
        }
        for (std::size_t i = 0; i < count; ++i) {
            // The second corner jumps about the mesh, so polygons in one piece name points from
            // others. Points are written in the order they were added, which is why a and b can
            // stand in the expected text as indices.
            const std::size_t a = i, b = (i * 7 + 1) % count;
            // The tags carry the polygon's number, so a first or last polygon of a piece that is
            // lost, doubled or swapped shows by name in the difference.
            const bool named = i % 4096 == 4095 || i % 4096 == 0;  // at the pieces' edges
            mesh.AddPolygon(TagMake("FACE"), {mesh.Points()[a].id, mesh.Points()[b].id},
                            named ? Tags{{TagMake("BONE"), "n" + std::to_string(i)}} : Tags{});
            polygons += (i ? ",\n    " : "\n    ") + std::string("{\"type\": \"FACE\", \"points\": [") +
                        std::to_string(a) + ", " + std::to_string(b) + "]" +
                        (named ? ", \"tags\": {\"BONE\": \"n" + std::to_string(i) + "\"}" : "") + "}";
        }
        // No "weightMaps" member is expected: the writer leaves it out when the mesh has none.
        const std::string expected =
            "{\n  \"points\": [" + points + "\n  ],\n  \"polygons\": [" + polygons + "\n  ]\n}\n";
        EXPECT_EQ(meshjson::FormatMesh(mesh), expected);
    }
}

// Weight maps go out in pieces of about 4,096 entries, a large map cut within its entries and
// small ones taken together: maps of one piece, of one piece and one entry more, many small ones
// and an empty one, each comes out as the plain one-map-a-line form.
TEST(MeshFile, WeightMapsAreWrittenInPiecesThatJoinIntoTheOneText) {
    Mesh mesh;
    std::vector<PointId> ids;
    // The vector keeps the ids in the order of the points, so a position in it is also the index
    // that the file shows for that point.
    for (int i = 0; i < 20000; ++i) ids.push_back(mesh.AddPoint({double(i), 0, 0}));
    std::string maps;
    // Adds one map to the mesh and its expected line to the text, so the two cannot drift apart.
    // Names go into the expected text unescaped and must therefore hold no quote, backslash or
    // control character.
    const auto add = [&](const std::string& name, std::size_t entries) {
        modeler::WeightMap map{name, {}};
        std::string weights;
        for (std::size_t e = 0; e < entries; ++e) {
            // 7919 shares no factor with 20,000, so no point comes up twice in a map of up to
            // 20,000 entries, and the largest here has 12,305. A repeat would be refused on
            // reading. The order is scattered: entry 3 weighs point 23757 % 20000 = 3757.
            const std::size_t point = (e * 7919) % ids.size();
            // Runs from 0 to 999 / 999 = 1, both ends included, with texts of many lengths between
            // them.
            const double weight = double(e % 1000) / 999;
            map.weights.push_back({ids[point], weight});
            weights += (e ? ", [" : "[") + std::to_string(point) + ", " + meshjson::NumberText(weight) + "]";
        }
        maps += (maps.empty() ? "\n    " : ",\n    ") + std::string("{\"name\": \"") + name + "\", \"weights\": [" +
                weights + "]}";
        mesh.AddWeightMap(std::move(map));
    };
    add("one piece", 4095);
    add("one piece and one more", 4096);
    add("empty", 0);
    // Sizes go from 0 to 39 and start again, so some of these maps are empty. Together the 300
    // hold 5,650 entries, more than one piece takes, so a cut must fall somewhere among the small
    // maps.
    for (int m = 0; m < 300; ++m) add("small " + std::to_string(m), std::size_t(m % 40));
    add("many pieces", 3 * 4096 + 17);
    // A map of one entry straight after the large one shows that the tail of a cut map is closed
    // before the next begins.
    add("last", 1);
    const std::string text = meshjson::FormatMesh(mesh);
    // What comes before the maps is known in form, so the comparison starts after this text.
    // Looking for it first keeps substr from being called with a position that was not found.
    const std::string head = "\n  ],\n  \"polygons\": [],\n  \"weightMaps\": [";
    ASSERT_NE(text.find(head), std::string::npos);
    EXPECT_EQ(text.substr(text.find(head) + head.size()), maps + "\n  ]\n}\n");
    // Both readers must take the joined text as well: a map cut in the wrong place could give text
    // that looks plausible but does not parse.
    EXPECT_EQ(meshjson::FormatMesh(meshjson::ParseMesh(text, "t.json")), text);
    EXPECT_EQ(meshjson::FormatMesh(meshjson::ParseMeshReference(text, "t.json")), text);
}

TEST(MeshFile, ExampleMeshesSurviveAWriteAndRead) {
    // OSTROD_EXAMPLES_DIR is a macro that the build has to define. The iterator does not go down
    // into subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(OSTROD_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        const Mesh first = meshjson::ReadMeshFile(entry.path().string());
        // "again" is just the name that a problem would carry; no such file is opened.
        const Mesh second = meshjson::ParseMesh(meshjson::FormatMesh(first), "again");
        // Fatal on a mismatch, because the loop below indexes both lists by the size of the first.
        ASSERT_EQ(first.Points().size(), second.Points().size());
        for (std::size_t i = 0; i < first.Points().size(); ++i) {
            // Exact equality, with no tolerance: the shortest text is meant to give back the same
            // double. The sign of a zero escapes this comparison, and the comparison of the texts
            // further down catches it.
            EXPECT_EQ(first.Points()[i].position.x, second.Points()[i].position.x);
            EXPECT_EQ(first.Points()[i].position.y, second.Points()[i].position.y);
            EXPECT_EQ(first.Points()[i].position.z, second.Points()[i].position.z);
        }
        EXPECT_EQ(meshjson::FormatMesh(first), meshjson::FormatMesh(second));
    }
}

// A weight map's name of the most bytes is taken by both readers, and one more refused (above).
TEST(MeshFile, AWeightMapNameOfTheMostBytesIsTaken) {
    // Parentheses, not braces: this is a string of kMaxWeightMapName letters. The table's
    // WeightMapNameTooLong uses one more and expects a refusal.
    const std::string name(kMaxWeightMapName, 'n');
    const std::string text = "{\"points\": [[0, 0, 0]], \"polygons\": [], \"weightMaps\": [{\"name\": \"" + name +
                             "\", \"weights\": [[0, 1.0]]}]}";
    EXPECT_EQ(meshjson::ParseMeshReference(text, "t.json").WeightMaps().at(0).name, name);
    EXPECT_EQ(meshjson::ParseMesh(text, "t.json").WeightMaps().at(0).name, name);
    // The quick reader is asked directly, since the result of ParseMesh does not tell which reader
    // took the text.
    if (meshjson::kQuickReader) {
        EXPECT_TRUE(meshjson::ReadMeshQuickly(text, 0));
    }
}

TEST(MeshFile, OneByteOrderMarkIsSkipped) {
    // This text has bytes outside ASCII further on, so the test also shows that dropping the mark
    // leaves those untouched.
    const std::string text = kRoundTrips[2].text;
    EXPECT_EQ(meshjson::FormatMesh(meshjson::ParseMesh("\xEF\xBB\xBF" + text, "t.json")), text);
    EXPECT_EQ(meshjson::FormatMesh(meshjson::ParseMeshReference("\xEF\xBB\xBF" + text, "t.json")), text);
}

// The file names differ and the ids must not, so ids may depend on the text but not on where it
// came from. They must also be no use as indices: each is nonzero and greater than the number of
// points, so code that mixes the two up fails at once.
TEST(MeshFile, TheSameTextGivesTheSameOpaqueIds) {
    const char* text = R"({"points": [[0,0,0],[1,1,1],[2,2,2]], "polygons": [{"type": "BONE", "points": [2, 1]}]})";
    const Mesh a = meshjson::ParseMesh(text, "a");
    const Mesh b = meshjson::ParseMesh(text, "b");
    for (std::size_t i = 0; i < a.Points().size(); ++i) {
        EXPECT_EQ(a.Points()[i].id, b.Points()[i].id);
        EXPECT_NE(a.Points()[i].id, 0u);
        EXPECT_GT(a.Points()[i].id, a.Points().size()) << "an id that looks like an index";
    }
    EXPECT_EQ(a.Polygons()[0].id, b.Polygons()[0].id);
    EXPECT_NE(a.Polygons()[0].id, a.Points()[0].id);
    // The polygon's [2, 1] must become the ids of the third and second points, in that order:
    // indices count from 0, and the corners are not sorted.
    EXPECT_EQ(a.Polygons()[0].points, (std::vector<PointId>{a.Points()[2].id, a.Points()[1].id}));
}

// Rejected texts: the line where the offending value starts, and what is wrong.
struct Malformed {
    const char* name;
    // A std::string rather than a pointer, because many of the texts are put together by the
    // helpers below and the table must own them.
    std::string text;
    // Counted from 1, and it is the line of the offending value itself, not of the object around
    // it.
    int line;
    // A part of the message, looked for anywhere within it, so the table need not repeat the whole
    // wording.
    const char* message;
};

const char* kHead = "{\n  \"points\": [\n    [0, 0, 0],\n    [0, 1, 0]\n  ],\n  \"polygons\": [\n";  // 6 lines

std::string WithPolygon(const std::string& polygon) { return kHead + polygon + "\n  ]\n}\n"; }

// Weight maps after two points and no polygons: the maps begin on line 8.
std::string WithMaps(const std::string& maps) {
    return "{\n  \"points\": [\n    [0, 0, 0],\n    [0, 1, 0]\n  ],\n  \"polygons\": [],\n  \"weightMaps\": [\n" +
           maps + "\n  ]\n}\n";
}

std::string Deep(int depth) {
    std::string text = "{\"points\": [],\n\"polygons\": [\n";
    for (int i = 0; i < depth; ++i) text += "[";
    for (int i = 0; i < depth; ++i) text += "]";
    return text + "]}";
}

// Names point 0 again and again, which is allowed, so the number of corners is the one thing that
// can be wrong, whatever the count.
std::string PolygonOfPoints(std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += i ? ",0" : "0";
    return "    {\"type\": \"BONE\", \"points\": [" + list + "]}";
}

const Malformed kMalformed[] = {
    {"SyntaxError", "{\n  \"points\": [\n    [0, 0, 0],,\n  ]\n}", 3, "syntax error"},
    {"Truncated", "{\n  \"points\": [\n", 3, "unexpected end of input"},
    {"NotAnObject", "\n[]", 2, "not mesh JSON: a mesh file must be an object"},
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
    {"TooManyPointsInAPolygon", WithPolygon(PolygonOfPoints(meshjson::kMaxPolygonPoints + 1)), 7,
     "more than 1023 points"},
    {"MostPointsInAPolygon", WithPolygon(PolygonOfPoints(meshjson::kMaxPolygonPoints) + ", 1"), 7, "must be an object"},
    {"NestedTooDeep", Deep(meshjson::kMaxNesting), 3, "nested more than"},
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
    {"WeightMapsNotAList", "{\"points\": [], \"polygons\": [],\n\"weightMaps\": {}}", 2,
     "\"weightMaps\" must be a list"},
    {"WeightMapNotObject", WithMaps("    [\"hip\"]"), 8, "a weight map must be an object"},
    {"WeightMapUnknownKey", WithMaps("    {\"name\": \"hip\", \"weights\": [],\n\"colour\": 1}"), 9,
     "unknown key \"colour\""},
    {"WeightMapMissingName", WithMaps("    {\"weights\": []}"), 8, "missing \"name\""},
    {"WeightMapMissingWeights", WithMaps("    {\"name\": \"hip\"}"), 8, "missing \"weights\""},
    {"WeightMapNameNotText", WithMaps("    {\"weights\": [],\n\"name\": 7}"), 9, "name must be a string"},
    {"WeightMapNameEmpty", WithMaps("    {\"name\": \"\", \"weights\": []}"), 8, "name is empty"},
    {"WeightMapNameTooLong",
     WithMaps("    {\"name\": \"" + std::string(kMaxWeightMapName + 1, 'n') + "\", \"weights\": []}"), 8,
     "longer than 1023 bytes"},
    {"WeightMapNameNul", WithMaps("    {\"name\": \"a\\u0000b\", \"weights\": []}"), 8, "holds a NUL"},
    {"TwoWeightMapsOfOneName",
     WithMaps("    {\"name\": \"hip\", \"weights\": []},\n    {\"weights\": [[0, 1.0]],\n\"name\": \"hip\"}"), 10,
     "two weight maps are named \"hip\""},
    {"WeightsNotAList", WithMaps("    {\"name\": \"hip\",\n\"weights\": {}}"), 9,
     "must be a list of [point index, weight]"},
    {"WeightEntryOfOne", WithMaps("    {\"name\": \"hip\", \"weights\": [[0, 1.0],\n[1]]}"), 9,
     "a point index and a weight"},
    {"WeightEntryOfThree", WithMaps("    {\"name\": \"hip\", \"weights\": [\n[1, 0.5, 0]]}"), 9,
     "a point index and a weight"},
    {"WeightIndexNotWhole", WithMaps("    {\"name\": \"hip\", \"weights\": [[\n1.0, 0.5]]}"), 9, "whole number"},
    {"WeightIndexNegative", WithMaps("    {\"name\": \"hip\", \"weights\": [[\n-1, 0.5]]}"), 9,
     "point index -1 is negative"},
    {"WeightIndexOutOfRange", WithMaps("    {\"name\": \"hip\", \"weights\": [[0, 1.0],\n[2, 0.5]]}"), 9,
     "weight map \"hip\": point index 2 is out of range (the mesh has 2 points)"},
    {"WeightPointTwice", WithMaps("    {\"name\": \"hip\", \"weights\": [[1, 1.0], [0, 1.0],\n[1, 0.5]]}"), 9,
     "weight map \"hip\" weighs point 1 twice"},
    {"WeightNotNumber", WithMaps("    {\"name\": \"hip\", \"weights\": [[1,\n\"0.5\"]]}"), 9,
     "a weight must be a number"},
    {"WeightNegative", WithMaps("    {\"name\": \"hip\", \"weights\": [\n[1, -0.5]]}"), 9,
     "the weight of point 1 is -0.5, below 0"},
    {"WeightNegativeTiny", WithMaps("    {\"name\": \"hip\", \"weights\": [\n[1, -5e-324]]}"), 9, "below 0"},
    {"WeightOverflow", WithMaps("    {\"name\": \"hip\", \"weights\": [[1,\n1e309]]}"), 9, "number overflow"},
    {"TwoByteOrderMarks", "\xEF\xBB\xBF\xEF\xBB\xBF{\"points\": [], \"polygons\": []}", 1,
     "more than one byte-order mark"},
    {"ThreeByteOrderMarks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\n{\"points\": [], \"polygons\": []}", 1,
     "more than one byte-order mark"},
    {"NotMeshJson", "\n{\"version\": 6,\n\"buildPresets\": []}", 2,
     "not mesh JSON: it has neither \"points\" nor \"polygons\""},
    {"NotMeshJsonButWeightMaps", "{\"weightMaps\": []}", 1, "not mesh JSON: it has neither"},
    {"GltfNamedJson", "{\n\"asset\": {\"version\": \"2.0\"},\n\"accessors\": []}", 1,
     "not mesh JSON: it has neither \"points\" nor \"polygons\"; it looks like glTF (it has \"asset\" and "
     "\"accessors\"): name it with the extension .gltf to open it as glTF"},
    {"ByteOrderMark", "\xEF\xBB\xBF" + WithPolygon("    {\"type\": 7, \"points\": [0]}"), 7, "type must be"},
    {"CarriageReturns", "{\"points\": [],\r\"polygons\": [\r\n\r{\"type\": 7}]}", 4, "type must be"},
};

// Prints the case's name instead of the struct's bytes, as for RoundTrip.
std::ostream& operator<<(std::ostream& out, const Malformed& c) { return out << c.name; }

class MeshFileRejects : public testing::TestWithParam<Malformed> {};

// Checks the problem's parts and also the joined text of what(), which must begin with
// "bad.json:", the line and a colon.
TEST_P(MeshFileRejects, NamingFileLineAndProblem) {
    try {
        meshjson::ParseMesh(GetParam().text, "bad.json");
        // Reached when the parser throws nothing. FAIL records the failure and returns, so it does
        // not pass through the handler below.
        FAIL() << "accepted";
    } catch (const problems::ProblemError& e) {
        EXPECT_EQ(e.Problem().file, "bad.json");
        EXPECT_EQ(e.Problem().line, GetParam().line) << e.what();
        EXPECT_NE(e.Problem().message.find(GetParam().message), std::string::npos) << e.what();
        // rfind with position 0 can match at the start alone, which makes it a test for a prefix.
        EXPECT_EQ(std::string(e.what()).rfind("bad.json:" + std::to_string(GetParam().line) + ": ", 0), 0u) << e.what();
    }
}

// The same table through ParseMeshText, so the entry point that reads in place cannot differ in
// line or wording from ParseMesh.
TEST_P(MeshFileRejects, AsReadFromAFileInTheSameWords) {
    try {
        // The temporary lives until the call is over, so the room past its end is there as long as
        // the parser reads it.
        meshjson::ParseMeshText(AsRead(GetParam().text), "bad.json");
        FAIL() << "accepted";
    } catch (const problems::ProblemError& e) {
        EXPECT_EQ(e.Problem().line, GetParam().line) << e.what();
        EXPECT_NE(e.Problem().message.find(GetParam().message), std::string::npos) << e.what();
    }
}

// The quick reader takes none of them: each is left to the reader that words the problem.
TEST_P(MeshFileRejects, TheQuickReaderGivesUp) {
    // The mark is taken off first, as the quick reader is given the text after it. For the cases
    // with two or three marks, something must still be left in front of the object, or the rest
    // would be valid.
    EXPECT_FALSE(meshjson::ReadMeshQuickly(files::WithoutByteOrderMark(GetParam().text), 0));
}

INSTANTIATE_TEST_SUITE_P(Table, MeshFileRejects, testing::ValuesIn(kMalformed),
                         [](const auto& param) { return std::string(param.param.name); });

// The quick reader against the reader that words problems: each takes what the other takes, into
// the same mesh, so that no valid file is left to the slower one.
void ExpectTheReadersAgree(const std::string& text) {
    // Stays empty when the reference reader refuses the text. Just ProblemError is caught: any
    // other exception goes on and fails the test.
    std::optional<std::string> reference;
    try {
        reference = meshjson::FormatMesh(meshjson::ParseMeshReference(text, "t.json"));
    } catch (const problems::ProblemError&) {}
    const std::optional<Mesh> quick = meshjson::ReadMeshQuickly(files::WithoutByteOrderMark(text), 0);
    // Where the build has no quick reader, giving up on a valid text is no disagreement, so the
    // two are compared for acceptance only when there is one.
    if (meshjson::kQuickReader) {
        ASSERT_EQ(quick.has_value(), reference.has_value()) << text;
    }
    if (!quick) return;
    // Guards the dereference below, and holds in either kind of build: a mesh from the quick
    // reader needs one from the reference.
    ASSERT_TRUE(reference) << "taken by the quick reader only: " << text;
    EXPECT_EQ(meshjson::FormatMesh(*quick), *reference) << text;
}

std::string ValidSample() {
    return "{\"points\": [[0, -0, 1e-400], [1.5, -2.25e3, 18446744073709551616], [0.1, 2, 3]],\n"
           "\"polygons\": [{\"type\": \"BONE\", \"points\": [0, 1], \"tags\": {\"BONE\": \"a\\\"b\", \"PART\": "
           "\"\xC3\xA9\"}},\n"
           "{\"points\": [2, 1, 0], \"type\": \"FACE\"}, {\"type\": \"B\\u004FNE\", \"points\": []}]}\n";
}

TEST(QuickMeshReader, TakesWhatTheOtherTakesIntoTheSameMesh) {
    if (!meshjson::kQuickReader) GTEST_SKIP() << "this build reads every file with the one reader";
    for (const RoundTrip& trip : kRoundTrips) {
        // Called directly, because ParseMesh would give the right mesh whichever reader had done
        // the work.
        const std::optional<Mesh> quick = meshjson::ReadMeshQuickly(trip.text, 0);
        ASSERT_TRUE(quick) << trip.name;
        EXPECT_EQ(meshjson::FormatMesh(*quick), trip.text) << trip.name;
    }
    const std::optional<Mesh> sample = meshjson::ReadMeshQuickly(ValidSample(), 0);
    ASSERT_TRUE(sample);
    EXPECT_EQ(meshjson::FormatMesh(*sample),
              meshjson::FormatMesh(meshjson::ParseMeshReference(ValidSample(), "t.json")));
    const Polygon escapedType = sample->Polygons()[2];
    EXPECT_EQ(escapedType.type, TagMake("BONE")) << "an escape in a value is decoded";
    // Read as a whole number, -0 would lose its sign, since integers have no negative zero.
    EXPECT_TRUE(std::signbit(sample->Points()[0].position.y)) << "-0 is negative zero";
}

// Valid files in every form the file takes, its members in any order and its texts and keys with
// any escapes: each is read by the quick reader, into the reference reader's mesh.
TEST(QuickMeshReader, TakesEveryValidFileItselfInAnyOrderAndWithAnyEscapes) {
    if (!meshjson::kQuickReader) GTEST_SKIP() << "this build reads every file with the one reader";
    const std::string points = "\"points\": [[0, 0, 0], [1, 1, 1]]";
    const std::string polygons =
        "\"polygons\": [{\"type\": \"BONE\", \"points\": [1, 0], \"tags\": {\"BONE\": \"a\"}}]";
    const std::string maps = "\"weightMaps\": [{\"name\": \"w\", \"weights\": [[1, 0.5]]}]";
    // Opens the object and its polygon list and leaves both open, so each case that uses it has to
    // end in "]}". The two points make 0 and 1 valid indices.
    const std::string list = "{" + points + ", \"polygons\": [";
    const std::string cases[] = {
        "{" + polygons + ", " + points + "}",                // the polygons first
        "{" + maps + ", " + polygons + ", " + points + "}",  // the weight maps first
        "{" + polygons + ", " + points + ", " + maps + "}",
        "{" + maps + ", " + points + ", " + polygons + "}",
        "{\"p\\u006Fints\": [[0, 0, 0]], \"polygons\": []}",  // escaped keys
        std::string(
            "{\"points\": [[0, 0, 0]], \"poly\\u0067ons\": [{\"typ\\u0065\": \"BONE\", \"\\u0070oints\": [0], ") +
            "\"t\\u0061gs\": {\"B\\u004FNE\": \"a\"}}], \"weight\\u004daps\": [{\"n\\u0061me\": \"w\", "
            "\"w\\u0065ights\": []}]}",
        list +
            "{\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": \"\\u00e9 \\uD83D\\uDE00 \\u0001 \\\" \\\\ \\/ "
            "\\b\\f\\n\\r\\t\"}}]}",
        list + "{\"type\": \"B\\u004FNE\", \"points\": [0]}]}",                         // an escaped type
        list + "{\"tags\": {\"PART\": \"p\"}, \"points\": [0], \"type\": \"BONE\"}]}",  // a polygon's members backwards
        "{" + points + ", \"polygons\": [], \"weightMaps\": [{\"weights\": [[0, 1.0]], \"name\": \"\\u0001w\"}]}",
        "\r\n\t {\r" + points + " ,\n\r\"polygons\" :\t[ ] }\r\n\t ",  // every kind of white space
        "{\"points\": [[1E5, -0.0, 2e-2], [0e0, -0E+0, 1e-400]], \"polygons\": []}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // Needed beside the comparison of the readers, which would be content if both refused the
        // text.
        EXPECT_TRUE(meshjson::ReadMeshQuickly(text, 0));
        ExpectTheReadersAgree(text);
    }
}

// What either reader refuses: the quick one gives up on it.
TEST(QuickMeshReader, GivesUpOnWhatIsWrong) {
    // A single point, so index 1 is the smallest one out of range.
    const char* points = "\"points\": [[0, 0, 0]]";
    const std::string list = std::string("{") + points + ", \"polygons\": [";
    // Each text is meant to have one thing wrong, so a refusal can be put down to it. Several pair
    // up with valid forms: 1E0 is a good coordinate but not an index, and -0 likewise. The key
    // "points" is repeated both plainly and with an escape, which a comparison of raw bytes would
    // miss, and a bad index is tried with the points before and after it.
    const std::string cases[] = {
        list + "{\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": \"a\tb\"}}]}",  // a raw tab
        list + "{\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BO\tE\": \"a\"}}]}",    // in a key
        "{\"poi\nts\": [[0, 0, 0]], \"polygons\": []}",
        "{\"p\\u006Fints\": [[0, 0, 0]], \"polygons\": [], \"points\": []}",  // the same key written twice
        list + "{\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": \"a\", \"B\\u004FNE\": \"b\"}}]}",
        list + "{\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": \"\\ud800\"}}]}",  // a lone surrogate
        list + "{\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": \"\\x41\"}}]}",
        list + "{\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": \"\\u0000\"}}]}",
        list + "{\"type\": \"BONE\", \"points\": [1]}]}",
        "{\"polygons\": [{\"type\": \"BONE\", \"points\": [1]}], " + std::string(points) + "}",  // named before
        list + "]} x",
        list + "]}{}",
        list + "],}",
        list + "{\"type\": \"BONE\", \"points\": [0,]}]}",
        list + "{\"type\": \"BONE\", \"points\": [0 0]}]}",
        list + "{\"type\": \"BONE\" \"points\": [0]}]}",
        list + "{\"type\": \"BONE\", \"points\": [1E0]}]}",
        list + "{\"type\": \"BONE\", \"points\": [-0]}]}",
        list + "{\"type\": \"BONE\", \"points\": [01]}]}",
        list + "{\"type\": \"BONE\", \"points\": [0], \"tags\": {\"BONE\": \"a\", \"BONE\": \"b\"}}]}",
        "{\"points\": [[1., 0, 0]], \"polygons\": []}",
        "{\"points\": [[.5, 0, 0]], \"polygons\": []}",
        "{\"points\": [[+1, 0, 0]], \"polygons\": []}",
        "{\"points\": [[1e, 0, 0]], \"polygons\": []}",
        "{\"points\": [[-, 0, 0]], \"polygons\": []}",
        "{\"points\": [[0, 0, 0, ]], \"polygons\": []}",
        "{\"points\": [[0, 0, 0]], \"polygons\": [], \"points\": []}",
        "{\"points\": [[0, 0, 0]]}",
        "",
        " ",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(meshjson::ReadMeshQuickly(text, 0));
        // Shows that the reference reader refuses the text too, so the case is truly invalid and
        // not just beyond the quick reader.
        ExpectTheReadersAgree(text);
    }
}

// Every text one byte away from a valid one, and then some: what the quick reader takes, the
// other takes into the same mesh.
TEST(QuickMeshReader, AgreesOnTextsNearAValidOne) {
    const std::string sample = ValidSample();
    // Mostly characters that mean something in JSON, so that a change often gives a text that is
    // nearly right, with a control character and bytes that are not ASCII among them. The \\0 is a
    // backslash followed by the digit 0, not a NUL, so the string is not cut short there.
    const std::string bytes = "{}[],:\" \\0123456789-+.eEtrufalsn\t\r\n\x01\x7F\xC3\xFFu";
    test_support::SeededRandom random(23);
    for (int round = 0; round < 4000; ++round) {
        std::string text = sample;
        // One to three changes. The sample is far longer than three bytes, so erasing can never
        // leave an empty text with no position to draw.
        for (int change = random.Between(1, 3); change > 0; --change) {
            const std::size_t at = random.Below(std::uint32_t(text.size()));
            const char byte = bytes[random.Below(std::uint32_t(bytes.size()))];
            // Removes, inserts or overwrites a byte: the first two also shift what follows, which
            // moves it against any fixed block size a reader may work in.
            switch (random.Below(3)) {
                case 0: text.erase(at, 1); break;
                case 1: text.insert(at, 1, byte); break;
                default: text[at] = byte; break;
            }
        }
        ExpectTheReadersAgree(text);
        // Stops at the first disagreement, since the assertion in the helper ended the helper
        // alone and thousands more reports could follow.
        if (HasFatalFailure()) return;
    }
}

// The quick reader's builds, the one every processor runs and the one for AVX2: whatever one
// takes, the other takes into the same mesh, and what one gives up on, so does the other.
void ExpectTheBuildsAgree(std::string_view text) {
    const std::optional<Mesh> generic = meshjson::ReadMeshQuicklyAs(QuickReaderKind::Generic, text, 0);
    const std::optional<Mesh> avx2 = meshjson::ReadMeshQuicklyAs(QuickReaderKind::Avx2, text, 0);
    ASSERT_EQ(avx2.has_value(), generic.has_value()) << text;
    // One check covers both, as the assertion above has settled that the two are either both
    // present or both empty.
    if (generic) {
        EXPECT_EQ(meshjson::FormatMesh(*avx2), meshjson::FormatMesh(*generic)) << text;
    }
}

// A mesh of every kind of coordinate (any finite double, bit by bit) and of polygons with up to
// the most points, some tagged with texts that need escapes.
std::string RandomMeshText(std::size_t pointCount, int polygonCount) {
    test_support::SeededRandom random(29);
    Mesh mesh;
    std::vector<PointId> points;
    while (points.size() < pointCount) {
        double coordinates[3];
        for (double& value : coordinates) {
            // Draws again until the bits are a finite number, since the writer refuses infinities
            // and NaNs.
            do {
                const std::uint64_t bits = (std::uint64_t(random.Below(0xFFFFFFFFu)) << 32) | random.Below(0xFFFFFFFFu);
                std::memcpy(&value, &bits, sizeof value);
            } while (!std::isfinite(value));
            // About a third become eighths, such as 100 / 8 = 12.5, which are exact in binary and
            // short in text. Random bits alone would give long numbers with exponents nearly every
            // time.
            if (random.OneIn(3)) value = double(random.Below(100000)) / 8;
        }
        points.push_back(mesh.AddPoint(Vec3{coordinates[0], coordinates[1], coordinates[2]}));
    }
    for (int p = 0; p < polygonCount; ++p) {
        // The first polygon gets the most points allowed, but not when it is the only one: that
        // keeps the small sample with one polygon short, so random changes reach its other parts
        // too. The rest have few corners or none.
        std::vector<PointId> corners(p == 0 && polygonCount > 1 ? meshjson::kMaxPolygonPoints : random.Below(6));
        for (PointId& corner : corners) corner = points[random.Below(std::uint32_t(points.size()))];
        Tags tags;
        // The quote, the backslash and the newline must be escaped on writing, and the last two
        // bytes are one character outside ASCII that goes out as it is.
        if (random.OneIn(10)) tags[TagMake("PART")] = "part \"" + std::to_string(p) + "\"\\\n\xC3\xA9";
        mesh.AddPolygon(random.OneIn(10) ? TagMake("BONE") : TagMake("FACE"), corners, tags);
    }
    return meshjson::FormatMesh(mesh);
}

TEST(QuickMeshReader, EachBuildTakesTheSameTextsIntoTheSameMeshes) {
    // The two skips are apart so that the report says which is the case: no quick reader in the
    // build, or no AVX2 build that can run here.
    if (!meshjson::QuickReaderRuns(QuickReaderKind::Generic))
        GTEST_SKIP() << "this build reads every file with the one reader";
    if (!meshjson::QuickReaderRuns(QuickReaderKind::Avx2))
        GTEST_SKIP() << "this build or processor has one build of the walk";
    // ReadMeshQuickly picks a build by itself; whichever it picks must give the mesh of the
    // generic one.
    const std::optional<Mesh> mesh = meshjson::ReadMeshQuickly(ValidSample(), 0);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(meshjson::FormatMesh(*mesh),
              meshjson::FormatMesh(*meshjson::ReadMeshQuicklyAs(QuickReaderKind::Generic, ValidSample(), 0)));
    for (const RoundTrip& trip : kRoundTrips) ExpectTheBuildsAgree(trip.text);
    for (const Malformed& bad : kMalformed) ExpectTheBuildsAgree(files::WithoutByteOrderMark(bad.text));
    // Large enough for long runs of numbers at many different alignments, which the short texts of
    // the tables cannot offer.
    const std::string large = RandomMeshText(30000, 20000);
    const std::optional<Mesh> generic = meshjson::ReadMeshQuicklyAs(QuickReaderKind::Generic, large, 0);
    ASSERT_TRUE(generic);
    // Anchors the generic build to the known text first; the comparison that follows then carries
    // this over to the AVX2 build.
    EXPECT_EQ(meshjson::FormatMesh(*generic), large);
    ExpectTheBuildsAgree(large);
    // Texts one byte or a few away from valid ones, taken or not.
    const std::string bytes = "{}[],:\" \\0123456789-+.eEtrufalsn\t\r\n\x01\x7F\xC3\xFFu";
    test_support::SeededRandom random(31);
    // The second is a random mesh of ten points and one polygon, mostly long numbers, where
    // ValidSample has more structure and escapes. The rounds take them in turn.
    const std::string samples[] = {ValidSample(), RandomMeshText(10, 1)};
    for (int round = 0; round < 4000; ++round) {
        std::string text = samples[round % 2];
        for (int change = random.Between(1, 3); change > 0; --change) {
            const std::size_t at = random.Below(std::uint32_t(text.size()));
            // Bytes are only overwritten here, so the length stays the same and the rest of the
            // text keeps its place.
            text[at] = bytes[random.Below(std::uint32_t(bytes.size()))];
        }
        ExpectTheBuildsAgree(text);
        if (HasFatalFailure()) return;
    }
}

// The entries are bare zeros, not points, and yet the refusal must be about their number: the
// count has to be checked ahead of the points themselves. If the reader went on to the end, the
// problem would be the broken text there instead.
TEST(MeshFile, RefusesMoreThanTheMostPointsWithoutReadingThemAll) {
    std::string text = "{\"points\": [\n";
    text.reserve(2 * meshjson::kMaxMeshElements + 64);
    // One entry more than allowed, because of the <=, each on its own line.
    for (std::size_t i = 0; i <= meshjson::kMaxMeshElements; ++i) text += "0,\n";
    text += "oops";  // never reached: the count is refused first
    try {
        meshjson::ParseMesh(text, "huge.json");
        FAIL() << "accepted";
    } catch (const problems::ProblemError& e) {
        EXPECT_EQ(e.Problem().line, int(meshjson::kMaxMeshElements) + 2) << e.what();
        EXPECT_NE(e.Problem().message.find("more than 4000000 points"), std::string::npos) << e.what();
    }
}

// Gives each test a file with known old contents at path_, so a test can tell a replaced file from
// one left alone.
class MeshFileOnDisk : public test_support::TestFolder {
protected:
    MeshFileOnDisk() : TestFolder("meshjson-file") {}
    void SetUp() override {
        // The base class has to go first: the file is written into the folder that it sets up.
        TestFolder::SetUp();
        path_ = Write("mesh.json", kOld);
    }

    // Not mesh JSON, so it can never be mistaken for the output of a write.
    static constexpr const char* kOld = "old contents";
    std::string path_;
};

TEST_F(MeshFileOnDisk, WriteReplacesTheFileWhole) {
    Mesh mesh;
    // The elements of a braced list are evaluated from left to right, so the point (1, 2, 3) is
    // added first and has index 0.
    mesh.AddPolygon(TagMake("BONE"), {mesh.AddPoint({1, 2, 3}), mesh.AddPoint({4, 5, 6})});
    meshjson::WriteMeshFile(mesh, path_);
    EXPECT_EQ(Slurp(path_), meshjson::FormatMesh(mesh));
    // Counts the entries in the folder: the mesh file must be the only one once the write is done.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1) << "a temporary left beside it";
}

TEST_F(MeshFileOnDisk, FailedWriteLeavesTheOldFile) {
    Mesh unwritable;
    // Reserving gives an id without adding a point, so the polygon below names something that has
    // no index to be written as.
    Point stray{unwritable.ReservePointId(), {}};
    unwritable.AddPolygon(TagMake("BONE"), {stray.id});  // names a point the mesh does not have
    EXPECT_THROW(meshjson::WriteMeshFile(unwritable, path_), problems::ProblemError);
    EXPECT_EQ(Slurp(path_), kOld);

    // JSON has no way to write an infinity, so this mesh must be refused rather than saved as a
    // file that cannot be read. The mesh has no polygons, which leaves the coordinate as the sole
    // reason.
    Mesh infinite;
    infinite.AddPoint({0, std::numeric_limits<double>::infinity(), 0});  // would read back as no number
    EXPECT_THROW(meshjson::WriteMeshFile(infinite, path_), problems::ProblemError);
    EXPECT_EQ(Slurp(path_), kOld);
}

// A weight map the readers would refuse is not written, and says why.
TEST_F(MeshFileOnDisk, AWeightMapThatWouldNotReadBackIsNotWritten) {
    Mesh mesh;
    const PointId a = mesh.AddPoint({0, 0, 0});
    const PointId stray = mesh.ReservePointId();
    // Each case has a single fault and part of the message it should give. The NaN has a case of
    // its own because NaN < 0 is false, so the check for negative weights would not stop it.
    // Messages speak of "point 0", the index of a, while the stray id has no index.
    const struct {
        std::vector<modeler::WeightMap> maps;
        const char* says;
    } cases[] = {
        {{{"w", {{stray, 1}}}}, "weight map \"w\" names point"},
        {{{"w", {{a, -1}}}}, "the weight of point 0 is -1, below 0"},
        {{{"w", {{a, std::numeric_limits<double>::quiet_NaN()}}}}, "not a finite number"},
        {{{"w", {{a, 1}, {a, 1}}}}, "weighs point 0 twice"},
        {{{"w", {}}, {"w", {}}}, "two weight maps are named \"w\""},
        {{{"", {}}}, "name is empty"},
        {{{std::string(kMaxWeightMapName + 1, 'n'), {}}}, "longer than 1023 bytes"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so maps from earlier cases do not pile up and cause a
        // different refusal. Adding the bad map is outside the try: the refusal is expected from
        // the write, not from AddWeightMap.
        Mesh bad = mesh;
        for (const modeler::WeightMap& map : c.maps) bad.AddWeightMap(map);
        try {
            meshjson::WriteMeshFile(bad, path_);
            // Not fatal, unlike FAIL, so the check of the old file and the remaining cases still
            // run.
            ADD_FAILURE() << "written: " << c.says;
        } catch (const problems::ProblemError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(Slurp(path_), kOld);
    }
}

// A file that is not a regular one (a device such as /dev/null, a pipe) is written into, never
// replaced: renaming a new file over /dev/null would replace the device for the whole machine.
TEST_F(MeshFileOnDisk, NonRegularFileIsWrittenIntoAndLinksStay) {
    Mesh mesh;
    mesh.AddPoint({1, 2, 3});
    const std::string pipe = (folder_ / "pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The reader is there first: a pipe that nobody reads is refused, not waited on.
    const int readEnd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    // Puts the descriptor back to waiting and keeps its other flags; otherwise a read before the
    // data arrives would fail at once and end the reader's loop with nothing.
    fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) & ~O_NONBLOCK);
    // Held open until the file is written, so that the reader hears the end only then, however
    // late the writer opens the pipe: a pipe without a writer reads as ended.
    const int heldWriteEnd = open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(heldWriteEnd, 0);
    std::string read;
    // Reads while the write goes on, since a pipe holds a limited amount and a longer text would
    // otherwise block the writer. The loop ends on 0, when no writer is left, or on an error.
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t count; (count = ::read(readEnd, buffer, sizeof buffer)) > 0;)
            read.append(buffer, std::size_t(count));
    });
    meshjson::WriteMeshFile(mesh, pipe);
    // Must come after the write and before the join: while this end is open the reader never sees
    // the end of the pipe, and join would wait for ever.
    close(heldWriteEnd);
    // The string belongs to the reader thread until this returns; it may be compared only
    // afterwards.
    reader.join();
    close(readEnd);
    EXPECT_EQ(read, meshjson::FormatMesh(mesh));
    // A writer that renamed a new file into place would have left a regular file here.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));

    const std::filesystem::path link = folder_ / "link.json";
    std::filesystem::create_symlink(path_, link);
    // The text has to arrive in the file that the link points to, with the link still a link.
    // Renaming over the link's own path would break both.
    meshjson::WriteMeshFile(mesh, link.string());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Slurp(path_), meshjson::FormatMesh(mesh));
}

TEST_F(MeshFileOnDisk, ReadNamesAFileThatIsNotThere) {
    try {
        meshjson::ReadMeshFile((folder_ / "missing.json").string());
        FAIL();
    } catch (const problems::ProblemError& e) {
        EXPECT_EQ(e.Problem().line, 0);
        EXPECT_NE(std::string(e.what()).find("missing.json: no such file"), std::string::npos);
    }
}

}  // namespace
}  // namespace meshjson
