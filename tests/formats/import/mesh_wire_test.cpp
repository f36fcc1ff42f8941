// The import's answer across the process boundary: a model and a refusal come back as they were
// sent, and bytes that are not an answer, cut short at any byte or spoiled in any field, are
// refused with where they went wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/import/mesh_wire.h"
#include "formats/meshjson/mesh_file.h"
#include "tests/formats/import/answer_of_model.h"
#include "tests/formats/import/import_fixture.h"

namespace import_test {
namespace {

using importer::DecodeAnswer;
using importer::ImportedModel;
using importer::WireAnswer;
using WireRefusal = problems::LocatedProblem;

// The ids of a mesh's points by their places.
std::vector<PointId> Ids(const modeler::Mesh& mesh, std::initializer_list<std::size_t> places) {
    std::vector<PointId> ids;
    for (const std::size_t place : places) ids.push_back(mesh.Points()[place].id);
    return ids;
}

ImportedModel SmallModel() {
    ImportedModel model;
    model.notices = {"no joints found"};
    model.filesRead = {"/models/rig.gltf", "/models/rig.bin"};
    modeler::Mesh& mesh = model.mesh;
    mesh.AddPoint({0, 0, 0});
    mesh.AddPoint({0.1, -2.5e-300, 1e300});
    mesh.AddPoint({-0.0, 3, 4});
    mesh.AddPolygon(TagMake("FACE"), Ids(mesh, {0, 1, 2}));
    mesh.AddPolygon(TagMake("VRTX"), Ids(mesh, {2}));
    mesh.AddPolygon(TagMake("BONE"), Ids(mesh, {0, 1}),
                    {{TagMake("BNWT"), "w"}, {TagMake("BONE"), "Hip \xE9"}, {TagMake("PART"), ""}});
    mesh.AddWeightMap({"w", {{mesh.Points()[2].id, 0.25}, {mesh.Points()[0].id, 1}}});
    mesh.AddWeightMap({"empty", {}});
    mesh.AddWeightMap({"Hip \xE9", {{mesh.Points()[1].id, 0}}});
    return model;
}

// What the answer holds, as a mesh file writes it, with its notices: equal texts, equal models.
std::string Written(const WireAnswer& answer) {
    if (const WireRefusal* refusal = std::get_if<WireRefusal>(&answer)) return "refused: " + refusal->message;
    const importer::ImportedModel& model = std::get<importer::ImportedModel>(answer);
    std::string text = meshjson::FormatMesh(model.mesh);
    for (const std::string& notice : model.notices) text += "notice: " + notice + "\n";
    for (const std::string& file : model.filesRead) text += "read: " + file + "\n";
    return text;
}

WireAnswer Decoded(const std::string& bytes) {
    try {
        return DecodeAnswer(bytes);
    } catch (const problems::ProblemError& error) {
        ADD_FAILURE() << error.Problem().message;
        return WireAnswer{WireRefusal{{}, 0, "-"}};
    }
}

std::string RefusedWith(const std::string& bytes) {
    try {
        DecodeAnswer(bytes);
        return "(taken)";
    } catch (const problems::ProblemError& error) {
        return error.Problem().message;
    }
}

TEST(MeshWire, AModelComesBackAsItWasSentAndIsTheOneFormThatWritesIt) {
    const std::string bytes = AnswerOf(SmallModel());
    const WireAnswer back = Decoded(bytes);
    EXPECT_EQ(Written(back), Written(WireAnswer{SmallModel()}));
    EXPECT_EQ(AnswerOf(std::get<importer::ImportedModel>(back)), bytes);
    EXPECT_EQ(std::signbit(std::get<importer::ImportedModel>(back).mesh.Points()[2].position.x), true);
}

TEST(MeshWire, ARefusalComesBackWithItsMessage) {
    EXPECT_EQ(Written(Decoded(importer::EncodeRefusal("assimp cannot read it: no"))),
              "refused: assimp cannot read it: no");
    EXPECT_EQ(Written(Decoded(importer::EncodeRefusal(std::string("cut\0here", 8)))), "refused: cut");
}

TEST(MeshWire, AnAnswerCutShortAtAnyByteIsRefused) {
    const std::string bytes = AnswerOf(SmallModel());
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_NE(RefusedWith(bytes.substr(0, size)), "(taken)") << "cut to " << size << " bytes";
}

// The bytes of an answer as a pipe may hand them on: a few at a time. It is never asked for a byte
// past the length it is read with.
class Trickle : public importer::WireSource {
public:
    Trickle(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}
    std::size_t Give(char* into, std::size_t most) override {
        EXPECT_GT(most, 0u);
        const std::size_t size = std::min({most, step_, bytes_.size() - at_});
        std::memcpy(into, bytes_.data() + at_, size);
        at_ += size;
        return size;
    }
    std::size_t Given() const { return at_; }

private:
    std::string bytes_;
    std::size_t step_;
    std::size_t at_ = 0;
};

std::string RefusedAsItComes(const std::string& bytes, std::uint64_t length, std::size_t step = 3) {
    Trickle source(bytes, step);
    try {
        DecodeAnswer(source, length);
        return "(taken)";
    } catch (const problems::ProblemError& error) {
        return error.Problem().message;
    }
}

// Many points, more polygons than the reader's buffer holds, polygons of the most corners, tags, a
// text of the longest kind and a weight map longer than the buffer.
ImportedModel LargeModel() {
    ImportedModel model;
    model.notices.push_back(std::string(importer::kMaxWireText, 'n'));
    modeler::Mesh& mesh = model.mesh;
    std::vector<PointId> ids;
    for (std::uint32_t p = 0; p < 20'000; ++p) ids.push_back(mesh.AddPoint({p * 0.5, -double(p), 1.0 / (p + 1)}));
    for (std::uint32_t p = 0; p + 2 < 20'000; ++p) mesh.AddPolygon(TagMake("FACE"), {ids[p], ids[p + 1], ids[p + 2]});
    // Polygons of the most corners, more of them one after another than are taken in one step.
    const std::vector<PointId> most(ids.begin(), ids.begin() + meshjson::kMaxPolygonPoints);
    for (int f = 0; f < 6; ++f) mesh.AddPolygon(TagMake("FACE"), most);
    modeler::Tags tags;
    for (char c = 'A'; c < 'A' + char(importer::kMaxWireTags); ++c)
        tags[TagMake('T', 'A', 'G', c)] = std::string(importer::kMaxWireText, c);
    mesh.AddPolygon(TagMake("BONE"), {ids[0], ids[19'999]}, tags);
    modeler::WeightMap every{std::string(meshjson::kMaxWeightMapName, 'w'), {}};
    for (std::uint32_t p = 0; p < 20'000; ++p) every.weights.push_back({ids[(p * 7) % 20'000], p / 20'000.0});
    mesh.AddWeightMap(std::move(every));
    return model;
}

TEST(MeshWire, AnAnswerReadAsItComesIsTheAnswerHeldWhole) {
    const std::string bytes = AnswerOf(LargeModel());
    const std::string whole = Written(Decoded(bytes));
    for (const std::size_t step : {std::size_t(1) << 20, std::size_t(4093), std::size_t(1)}) {
        Trickle source(bytes, step);
        EXPECT_EQ(Written(DecodeAnswer(source, bytes.size())), whole) << "a step of " << step;
        EXPECT_EQ(source.Given(), bytes.size());
    }
}

// The mesh read is the one the answer was made from, to each point's id and count of uses, whole or as
// it comes (polygons taken in one step and one by one alike), and into room made ahead of it:
// one smaller than it needs, as large and larger alike.
TEST(MeshWire, AnAnswerReadCountsEachPointsUsesAsTheMeshItCameFrom) {
    const std::string bytes = AnswerOf(LargeModel());
    const importer::ImportedModel made = LargeModel();
    std::vector<WireAnswer> answers;
    answers.push_back(Decoded(bytes));
    Trickle source(bytes, 4093);
    answers.push_back(DecodeAnswer(source, bytes.size()));
    for (const importer::WireRoom room : {importer::WireRoom{0, 0}, importer::WireRoom{20'003, 20'001},
                                          importer::WireRoom{1, 30'000}, importer::WireRoom{50'000, 50'000}}) {
        importer::WireRoomAhead ahead;
        ahead.Make(room);
        Trickle again(bytes, 4093);
        answers.push_back(DecodeAnswer(again, bytes.size(), &ahead));
    }
    for (const WireAnswer& answer : answers) {
        EXPECT_EQ(Written(answer), Written(answers.front()));
        const std::vector<modeler::Point>& points = std::get<importer::ImportedModel>(answer).mesh.Points();
        ASSERT_EQ(points.size(), made.mesh.Points().size());
        for (std::size_t p = 0; p < points.size(); ++p) {
            ASSERT_EQ(points[p].id, made.mesh.Points()[p].id) << "point " << p;
            ASSERT_EQ(points[p].uses, made.mesh.Points()[p].uses) << "point " << p;
        }
    }
}

// A note is a room when it holds two counts, each at most a mesh's; anything else asks for none.
TEST(MeshWire, ARoomAheadIsTwoCountsEachAtMostAMeshs) {
    const auto room = [](std::uint32_t points, std::uint32_t polygons) {
        const std::uint32_t counts[] = {points, polygons};
        return importer::DecodeRoom(std::string_view(reinterpret_cast<const char*>(counts), sizeof counts));
    };
    const std::optional<importer::WireRoom> full = room(4'000'000, 4'000'000);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->points, 4'000'000u);
    EXPECT_EQ(full->polygons, 4'000'000u);
    EXPECT_FALSE(room(4'000'001, 0).has_value());
    EXPECT_FALSE(room(0, 4'000'001).has_value());
    const std::string note = importer::EncodeRoom({12, 34});
    EXPECT_FALSE(importer::DecodeRoom(note.substr(0, 7)).has_value());
    EXPECT_FALSE(importer::DecodeRoom(note + "x").has_value());
    const std::optional<importer::WireRoom> back = importer::DecodeRoom(note);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->points, 12u);
    EXPECT_EQ(back->polygons, 34u);
    // A scene larger than a mesh asks for a mesh's room: the import refuses it once worked out.
    const std::optional<importer::WireRoom> most = importer::DecodeRoom(importer::EncodeRoom({5'000'000, 4'000'001}));
    ASSERT_TRUE(most.has_value());
    EXPECT_EQ(most->points, 4'000'000u);
    EXPECT_EQ(most->polygons, 4'000'000u);
}

// The source holds the answer and more: the answer is read and nothing after it.
TEST(MeshWire, AnAnswerReadAsItComesEndsAtItsLength) {
    const std::string bytes = AnswerOf(SmallModel());
    Trickle source(bytes + "more", 5);
    EXPECT_TRUE(std::holds_alternative<importer::ImportedModel>(DecodeAnswer(source, bytes.size())));
    EXPECT_EQ(source.Given(), bytes.size());
}

TEST(MeshWire, AnAnswerWhoseBytesStopComingBeforeItsLengthIsRefusedAtAnyByte) {
    const std::string bytes = AnswerOf(SmallModel());
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_NE(RefusedAsItComes(bytes.substr(0, size), bytes.size()), "(taken)") << "cut to " << size << " bytes";
    // Byte 30 is within the notice, whose text starts at byte 17.
    EXPECT_EQ(RefusedAsItComes(bytes.substr(0, 30), bytes.size()), "at byte 17: the answer ends early");
}

// A code is four printable characters, space and tilde the first and the last of them.
TEST(MeshWire, CodesOfTheFirstAndLastPrintableCharactersComeBack) {
    ImportedModel model;
    model.mesh.AddPolygon(TagMake(' ', '~', ' ', '~'), {model.mesh.AddPoint({1, 2, 3})},
                          {{TagMake('~', ' ', 'A', 'z'), "edge"}});
    const std::string bytes = AnswerOf(model);
    EXPECT_EQ(AnswerOf(std::get<importer::ImportedModel>(Decoded(bytes))), bytes);
}

// Byte offsets in the encoding of a mesh of one point and one polygon.
constexpr std::size_t kKind = 8;
constexpr std::size_t kNotices = 9;
constexpr std::size_t kFiles = 13;
constexpr std::size_t kPoints = 17;
constexpr std::size_t kPolygons = 21;
constexpr std::size_t kCoordinate = 33;
constexpr std::size_t kType = 57;
constexpr std::size_t kCorners = 61;
constexpr std::size_t kCorner = 65;
constexpr std::size_t kTagCount = 69;
constexpr std::size_t kFirstTag = 73;
constexpr std::size_t kFirstText = 81;
constexpr std::size_t kSecondTag = 82;

std::string OnePolygon() {
    ImportedModel model;
    model.mesh.AddPolygon(TagMake("BONE"), {model.mesh.AddPoint({1, 2, 3})},
                          {{TagMake("BONE"), "a"}, {TagMake("PART"), "b"}});
    return AnswerOf(model);
}

template <typename T>
std::string Spoilt(std::string bytes, std::size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
}

template <typename T>
std::string With(std::size_t at, T value) {
    return Spoilt(OnePolygon(), at, value);
}

struct Spoiled {
    const char* name;
    std::string bytes;
    const char* message;
};

void PrintTo(const Spoiled& c, std::ostream* out) { *out << c.name; }

class SpoiledAnswers : public ::testing::TestWithParam<Spoiled> {};

TEST_P(SpoiledAnswers, AreRefusedWhereTheyGoWrong) { EXPECT_EQ(RefusedWith(GetParam().bytes), GetParam().message); }

TEST_P(SpoiledAnswers, AreRefusedWhereTheyGoWrongWhenReadAsTheyCome) {
    EXPECT_EQ(RefusedAsItComes(GetParam().bytes, GetParam().bytes.size()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    MeshWire, SpoiledAnswers,
    ::testing::Values(
        Spoiled{"not an answer", "OSTRODM2" + OnePolygon().substr(8), "at byte 8: not an import answer"},
        Spoiled{"unknown kind", With<std::uint8_t>(kKind, 7), "at byte 9: unknown kind of answer 7"},
        Spoiled{"too many notices", With<std::uint32_t>(kNotices, 17), "at byte 13: more than 16 notices"},
        Spoiled{"too many files read", With<std::uint32_t>(kFiles, 4097), "at byte 17: more than 4096 files read"},
        Spoiled{"files read the bytes cannot hold", With<std::uint32_t>(kFiles, 4096),
                "at byte 17: too few bytes left for 4096 files read"},
        Spoiled{"points the bytes cannot hold", With<std::uint32_t>(kPoints, 1000),
                "at byte 21: too few bytes left for 1000 points"},
        Spoiled{"more points than a mesh", With<std::uint32_t>(kPoints, 4'000'001),
                "at byte 21: more than 4000000 points"},
        Spoiled{"coordinate not finite", With(kCoordinate, std::numeric_limits<double>::quiet_NaN()),
                "at byte 57: a coordinate is not a finite number"},
        Spoiled{"z not finite", With(kCoordinate + 2 * sizeof(double), std::numeric_limits<double>::infinity()),
                "at byte 57: a coordinate is not a finite number"},
        // 66 bytes follow the polygons' count: the weight maps' two counts, the point's 24 and the
        // polygon's 34. Two polygons of at least 12 bytes fit beside the counts and the point, three
        // do not; nor does one beside two points.
        Spoiled{"polygons the bytes can just hold", With<std::uint32_t>(kPolygons, 2),
                "at byte 91: the answer ends early"},
        Spoiled{"polygons the bytes cannot hold", With<std::uint32_t>(kPolygons, 3),
                "at byte 25: too few bytes left for 3 polygons"},
        Spoiled{"polygons the bytes cannot hold beside the points",
                Spoilt(With<std::uint32_t>(kPoints, 2), kPolygons, std::uint32_t(1)),
                "at byte 25: too few bytes left for 1 polygons"},
        Spoiled{"as many polygons as a mesh", With<std::uint32_t>(kPolygons, 4'000'000),
                "at byte 25: too few bytes left for 4000000 polygons"},
        Spoiled{"more polygons than a mesh", With<std::uint32_t>(kPolygons, 4'000'001),
                "at byte 25: more than 4000000 polygons"},
        Spoiled{"type not printable", With<std::uint32_t>(kType, TagMake('B', 'O', 'N', '\n')),
                "at byte 61: a polygon type is not four printable characters"},
        Spoiled{"type with the control below space", With<std::uint32_t>(kType, TagMake('\x1F', 'O', 'N', 'E')),
                "at byte 61: a polygon type is not four printable characters"},
        Spoiled{"type with a DEL", With<std::uint32_t>(kType, TagMake('B', 'O', 'N', '\x7F')),
                "at byte 61: a polygon type is not four printable characters"},
        Spoiled{"too many corners", With<std::uint32_t>(kCorners, 1024), "at byte 65: more than 1023 corners"},
        Spoiled{"corner out of range", With<std::uint32_t>(kCorner, 1), "at byte 69: point index 1 is out of range"},
        Spoiled{"too many tags", With<std::uint32_t>(kTagCount, 17), "at byte 73: more than 16 tags"},
        Spoiled{"tags out of order", With<std::uint32_t>(kSecondTag, TagMake("BNWT")),
                "at byte 86: tags are not in code order"},
        Spoiled{"two tags with one code", With<std::uint32_t>(kSecondTag, TagMake("BONE")),
                "at byte 86: tags are not in code order"},
        Spoiled{"text with a NUL", With<char>(kFirstText, '\0'), "at byte 82: a text holds a NUL"},
        Spoiled{"text longer than the bytes", With<std::uint32_t>(kFirstTag + 4, 100),
                "at byte 81: too few bytes left for 100 bytes of a text"},
        Spoiled{"bytes after the answer", OnePolygon() + "x", "at byte 91: bytes follow the answer"}),
    NamedCase());

// Byte offsets in the encoding of a mesh of one point, no polygon and weight maps, the first
// named "w" with one entry.
constexpr std::size_t kWeightMaps = 25;
constexpr std::size_t kWeights = 29;
constexpr std::size_t kMapName = 61;
constexpr std::size_t kMapEntries = 62;
constexpr std::size_t kEntryPoint = 66;
constexpr std::size_t kEntryWeight = 70;

std::string Mapped(std::vector<modeler::WeightMap> maps) {
    ImportedModel model;
    const PointId point = model.mesh.AddPoint({1, 2, 3});
    for (modeler::WeightMap& map : maps) {
        for (modeler::Weight& weight : map.weights) weight.point = point;  // the one point, as often as listed
        model.mesh.AddWeightMap(std::move(map));
    }
    return AnswerOf(model);
}

std::string OneMap() { return Mapped({{"w", {{0, 0.5}}}}); }

template <typename T>
std::string MapWith(std::size_t at, T value) {
    return Spoilt(OneMap(), at, value);
}

// Refused where they go wrong, read whole and a byte at a time: the weight maps and the polygons
// read the quick way, whose reads are cut at any byte.
class SpoiledByteByByte : public ::testing::TestWithParam<Spoiled> {};

TEST_P(SpoiledByteByByte, AreRefusedWhereTheyGoWrong) {
    EXPECT_EQ(RefusedWith(GetParam().bytes), GetParam().message);
    EXPECT_EQ(RefusedAsItComes(GetParam().bytes, GetParam().bytes.size(), 1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    MeshWireWeightMaps, SpoiledByteByByte,
    ::testing::Values(
        Spoiled{"one map taken", OneMap(), "(taken)"},
        Spoiled{"more maps than a mesh", MapWith<std::uint32_t>(kWeightMaps, 4'000'001),
                "at byte 29: more than 4000000 weight maps"},
        Spoiled{"as many maps as a mesh", MapWith<std::uint32_t>(kWeightMaps, 4'000'000),
                "at byte 29: too few bytes left for 4000000 weight maps"},
        Spoiled{"more weights than a mesh", MapWith<std::uint32_t>(kWeights, 16'000'001),
                "at byte 33: more than 16000000 weights"},
        Spoiled{"weights the bytes cannot hold", MapWith<std::uint32_t>(kWeights, 2),
                "at byte 33: too few bytes left for 2 weights"},
        Spoiled{"a map of more entries than counted", MapWith<std::uint32_t>(kMapEntries, 2),
                "at byte 66: a weight map has more entries than the answer counts"},
        Spoiled{"maps of fewer entries than counted",
                Spoilt(Mapped({{std::string(100, 'w'), {{0, 0.5}}}}), kWeights, std::uint32_t(2)),
                "at byte 177: the weight maps have 1 entries fewer than the answer counts"},
        Spoiled{"name with a NUL", MapWith<char>(kMapName, '\0'), "at byte 62: a text holds a NUL"},
        Spoiled{"name empty", Mapped({{"", {}}}), "at byte 61: a weight map's name is empty"},
        Spoiled{"name of the most bytes", Mapped({{std::string(meshjson::kMaxWeightMapName, 'n'), {}}}), "(taken)"},
        Spoiled{"name too long", Mapped({{std::string(meshjson::kMaxWeightMapName + 1, 'n'), {}}}),
                "at byte 1085: a weight map's name is longer than 1023 bytes"},
        Spoiled{"two maps of one name", Mapped({{"w", {}}, {"w", {}}}),
                "at byte 71: two weight maps are named \"w\": a name is a map's own"},
        Spoiled{"point out of range", MapWith<std::uint32_t>(kEntryPoint, 1),
                "at byte 78: weight map \"w\": point index 1 is out of range (the mesh has 1 points)"},
        Spoiled{"point twice in a map", Mapped({{"w", {{0, 0.5}, {0, 0.25}}}}),
                "at byte 90: weight map \"w\" weighs point 0 twice"},
        Spoiled{"one point in two maps", Mapped({{"w", {{0, 0.5}}}, {"v", {{0, 0.25}}}}), "(taken)"},
        Spoiled{"weight below 0", MapWith(kEntryWeight, -0.5),
                "at byte 78: weight map \"w\": the weight of point 0 is -0.5, below 0"},
        Spoiled{"weight 0 and -0", Mapped({{"w", {{0, 0.0}}}, {"v", {{0, -0.0}}}}), "(taken)"},
        Spoiled{"weight the largest", MapWith(kEntryWeight, std::numeric_limits<double>::max()), "(taken)"},
        Spoiled{"weight infinite", MapWith(kEntryWeight, std::numeric_limits<double>::infinity()),
                "at byte 78: weight map \"w\": the weight of point 0 is not a finite number"},
        Spoiled{"weight not a number", MapWith(kEntryWeight, std::numeric_limits<double>::quiet_NaN()),
                "at byte 78: weight map \"w\": the weight of point 0 is not a finite number"}),
    NamedCase());

// Polygons after the first, of its type and without tags, are read the quick way; spoiled, they
// are refused just as the first one is. Byte offsets of the second of two faces of one corner.
constexpr std::size_t kSecondType = 73;
constexpr std::size_t kSecondCorners = 77;
constexpr std::size_t kSecondCorner = 81;
constexpr std::size_t kSecondTagCount = 85;

// That many faces of one corner, all on the one point.
std::string Faces(int count) {
    ImportedModel model;
    const PointId corner = model.mesh.AddPoint({1, 2, 3});
    for (int f = 0; f < count; ++f) model.mesh.AddPolygon(TagMake("FACE"), {corner});
    return AnswerOf(model);
}

template <typename T>
std::string SecondWith(std::size_t at, T value) {
    return Spoilt(Faces(2), at, value);
}

// Polygons that come one after another the quick way are taken together up to the first that is
// not one of them, which is refused where it goes wrong: byte offsets of the third of three faces.
constexpr std::size_t kThirdType = 89;
constexpr std::size_t kThirdCorner = 97;
constexpr std::size_t kThirdTagCount = 101;

template <typename T>
std::string ThirdWith(std::size_t at, T value) {
    return Spoilt(Faces(3), at, value);
}

INSTANTIATE_TEST_SUITE_P(
    MeshWireSecondPolygons, SpoiledByteByByte,
    ::testing::Values(
        Spoiled{"type not printable", SecondWith<std::uint32_t>(kSecondType, TagMake('F', 'A', 'C', '\x7F')),
                "at byte 77: a polygon type is not four printable characters"},
        Spoiled{"too many corners", SecondWith<std::uint32_t>(kSecondCorners, 1024),
                "at byte 81: more than 1023 corners"},
        Spoiled{"corners the bytes cannot hold", SecondWith<std::uint32_t>(kSecondCorners, 3),
                "at byte 81: too few bytes left for 3 corners"},
        Spoiled{"corner out of range", SecondWith<std::uint32_t>(kSecondCorner, 1),
                "at byte 85: point index 1 is out of range"},
        Spoiled{"too many tags", SecondWith<std::uint32_t>(kSecondTagCount, 17), "at byte 89: more than 16 tags"},
        Spoiled{"tags the bytes cannot hold", SecondWith<std::uint32_t>(kSecondTagCount, 1),
                "at byte 89: too few bytes left for 1 tags"},
        Spoiled{"cut within the second", Faces(2).substr(0, kSecondTagCount + 2), "at byte 85: the answer ends early"},
        Spoiled{"a second of another type", SecondWith<std::uint32_t>(kSecondType, TagMake("LINE")), "(taken)"},
        Spoiled{"third: type not printable", ThirdWith<std::uint32_t>(kThirdType, TagMake('F', 'A', 'C', '\x7F')),
                "at byte 93: a polygon type is not four printable characters"},
        Spoiled{"third: corner out of range", ThirdWith<std::uint32_t>(kThirdCorner, 1),
                "at byte 101: point index 1 is out of range"},
        Spoiled{"third: too many tags", ThirdWith<std::uint32_t>(kThirdTagCount, 17), "at byte 105: more than 16 tags"},
        Spoiled{"third: of another type", ThirdWith<std::uint32_t>(kThirdType, TagMake("LINE")), "(taken)"}),
    NamedCase());

}  // namespace
}  // namespace import_test
