// The skeleton picture as text: what it draws for each polygon, in which view, escaped, what the
// hover texts, the title and the legend say, and that the host program writes it after the
// command, whole.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/skeleton_svg.h"
#include "formats/meshjson/mesh_file.h"
#include "tests/support/process.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::Slurp;

namespace fs = std::filesystem;

// A vertical bone up from the origin, a second one leaning forward in z with a name that needs
// escaping, a nameless one, and a face.
constexpr const char* kMesh = R"({
  "points": [[0, 0, 0], [0, 1, 0], [0, 2, 1], [1, 0, 0], [1, 1, 0]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Spine", "BNWT": "spine"}},
    {"type": "BONE", "points": [1, 2], "tags": {"BONE": "<Neck & \"Head\">"}},
    {"type": "BONE", "points": [3, 4], "tags": {"BNWT": ""}},
    {"type": "FACE", "points": [0, 3, 4]}
  ]
}
)";

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

std::string Svg() { return app::SkeletonSvg(meshjson::ParseMesh(kMesh, "mesh.json"), "mesh.json"); }

TEST(SkeletonSvg, DrawsEachOstrodInBothViewsAndOtherPolygonsFaintly) {
    const std::string svg = Svg();
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(Count(svg, "<g class=\"view\">"), 2);
    EXPECT_EQ(Count(svg, "<line class=\"bone\""), 3 * 2);
    EXPECT_EQ(Count(svg, "<circle class=\"joint\""), 3 * 2 * 2);
    EXPECT_EQ(Count(svg, "<polygon "), 2);  // the face, once per view
    EXPECT_EQ(Count(svg, ">Spine</text>"), 2);
    EXPECT_EQ(Count(svg, ">Bone 3</text>"), 2);  // no name: as the tree window shows it
    EXPECT_NE(svg.find("front (x, y)"), std::string::npos);
    EXPECT_NE(svg.find("side (z, y)"), std::string::npos);
}

// Every element names each attribute once (a reader refuses the whole picture otherwise).
TEST(SkeletonSvg, NamesNoAttributeTwice) {
    const std::string svg = Svg();
    const std::regex element(R"(<[a-z]+((\s+[a-z-]+="[^"]*")*)\s*/?>)");
    const std::regex attribute(R"(([a-z-]+)=")");
    int elements = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator();
         ++it, ++elements) {
        const std::string attributes = (*it)[1];
        std::set<std::string> names;
        for (auto at = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             at != std::sregex_iterator(); ++at)
            EXPECT_TRUE(names.insert((*at)[1]).second) << (*it)[0];
    }
    EXPECT_GT(elements, 20);
}

TEST(SkeletonSvg, EscapesNames) {
    const std::string svg = Svg();
    EXPECT_EQ(Count(svg, ">&lt;Neck &amp; &quot;Head&quot;&gt;</text>"), 2);
    EXPECT_EQ(svg.find("<Neck"), std::string::npos);
}

struct Line {
    double x1, y1, x2, y2;
};

std::vector<Line> Lines(const std::string& svg) {
    const std::regex line(R"re(<line class="bone" x1="([-0-9.]+)" y1="([-0-9.]+)" x2="([-0-9.]+)" y2="([-0-9.]+)")re");
    std::vector<Line> lines;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator(); ++it)
        lines.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return lines;
}

// y is up in both views; the front view runs x across, the side view z.
TEST(SkeletonSvg, ProjectsFrontAndSideWithYUp) {
    const std::vector<Line> lines = Lines(Svg());
    ASSERT_EQ(lines.size(), 6u);
    const Line& spineFront = lines[0];
    const Line& neckFront = lines[1];
    const Line& spineSide = lines[3];
    const Line& neckSide = lines[4];
    EXPECT_DOUBLE_EQ(spineFront.x1, spineFront.x2);
    EXPECT_GT(spineFront.y1, spineFront.y2);
    EXPECT_DOUBLE_EQ(neckFront.x1, neckFront.x2);  // it leans in z only
    EXPECT_LT(neckSide.x1, neckSide.x2);
    EXPECT_GT(spineSide.x1, spineFront.x1);  // the side view lies to the right
    // One scale for both views: the spine is as long in each.
    EXPECT_DOUBLE_EQ(spineFront.y1 - spineFront.y2, spineSide.y1 - spineSide.y2);
}

TEST(SkeletonSvg, DrawsAnEmptyMeshAsTwoEmptyViews) {
    const std::string svg = app::SkeletonSvg(modeler::Mesh{}, "empty.json");
    EXPECT_EQ(Count(svg, "<g class=\"view\">"), 2);
    EXPECT_EQ(Count(svg, "<line class=\"bone\""), 0);
    EXPECT_NE(svg.find("empty.json: no Ostrods"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
}

// Each Ostrod's bone and name carry the same hover text: the name, the weight map and where it
// sits in the tree.
TEST(SkeletonSvg, HoverShowsNameWeightMapAndDepth) {
    const std::string svg = Svg();
    EXPECT_EQ(Count(svg, "<title>Spine\nweight map: spine\ntop level</title>"), 2 * 2);
    EXPECT_EQ(Count(svg, "<title>&lt;Neck &amp; &quot;Head&quot;&gt;\nweight map: none\ndepth 1</title>"), 2 * 2);
    EXPECT_EQ(Count(svg, "<title>Bone 3\nweight map: none\ntop level</title>"), 2 * 2);  // empty, as none
}

TEST(SkeletonSvg, TitleNamesTheMeshAndCountsItsOstrods) {
    EXPECT_NE(Svg().find(">mesh.json: 3 Ostrods</text>"), std::string::npos);
    const std::string rings = app::SkeletonSvg(meshjson::ReadMeshFile(OSTROD_EXAMPLES "/rings.json"), "rings.json");
    EXPECT_NE(rings.find("of them in closed chains</text>"), std::string::npos);
}

// A ring of A and B, with Arm linked below it before it closed: Arm is not in the tree either, but
// it is in no ring.
TEST(SkeletonSvg, AnOstrodHangingFromAClosedChainIsToldApartFromTheChain) {
    modeler::Mesh mesh;
    const PointId p0 = mesh.AddPoint({0, 0, 0}), p1 = mesh.AddPoint({0, 1, 0}), p2 = mesh.AddPoint({1, 1, 0});
    mesh.AddPolygon(TagMake("BONE"), {p0, p1}, {{TagMake("BONE"), "A"}});
    mesh.AddPolygon(TagMake("BONE"), {p1, p2}, {{TagMake("BONE"), "Arm"}});
    mesh.AddPolygon(TagMake("BONE"), {p1, p0}, {{TagMake("BONE"), "B"}});
    const std::string svg = app::SkeletonSvg(mesh, "ring.json");
    EXPECT_NE(svg.find(">ring.json: 3 Ostrods, 2 of them in closed chains and 1 hanging from them</text>"),
              std::string::npos);
    EXPECT_EQ(Count(svg, "<title>Arm\nweight map: none\nhanging from a closed chain: not in the tree</title>"), 2 * 2);
    EXPECT_EQ(Count(svg, "<title>B\nweight map: none\nin a closed chain: not in the tree</title>"), 2 * 2);
}

std::vector<std::string> LegendTexts(const std::string& svg) {
    const std::size_t from = svg.find("<g class=\"legend\">");
    const std::string legend = svg.substr(from, svg.find("<text class=\"notes\"", from) - from);
    const std::regex text(R"(<text[^>]*>([^<]*)</text>)");
    std::vector<std::string> texts;
    for (auto it = std::sregex_iterator(legend.begin(), legend.end(), text); it != std::sregex_iterator(); ++it)
        texts.push_back((*it)[1]);
    return texts;
}

// The legend lists the colours the picture uses, and no others.
TEST(SkeletonSvg, LegendListsTheKindsShown) {
    EXPECT_EQ(LegendTexts(Svg()), (std::vector<std::string>{"top level", "depth 1", "other polygons"}));
    const std::string humanoid =
        app::SkeletonSvg(meshjson::ReadMeshFile(OSTROD_EXAMPLES "/humanoid.json"), "humanoid.json");
    EXPECT_EQ(LegendTexts(humanoid),
              (std::vector<std::string>{"left: .L _L L_ Left", "right: .R _R R_ Right", "top level", "depth 1",
                                        "depth 2", "depth 3", "depth 4", "depth 5 and deeper", "other polygons"}));
    const std::string rings = app::SkeletonSvg(meshjson::ReadMeshFile(OSTROD_EXAMPLES "/rings.json"), "rings.json");
    const std::vector<std::string> ringKinds = LegendTexts(rings);
    EXPECT_EQ(std::count(ringKinds.begin(), ringKinds.end(), "in a closed chain, not in the tree"), 1);
}

modeler::Mesh OneBone(const std::string& name) {
    modeler::Mesh mesh;
    const PointId start = mesh.AddPoint({0, 0, 0});
    const PointId tip = mesh.AddPoint({0, 1, 0});
    mesh.AddPolygon(TagMake("BONE"), {start, tip}, {{TagMake("BONE"), name}});
    return mesh;
}

// A figure standing up keeps the front and the side; a rig laid along x, whose side view would be a
// line, is seen from the front and from the top, both holding its length.
TEST(SkeletonSvg, ViewsAreChosenSoThatNeitherIsFlat) {
    const auto viewsOf = [](std::initializer_list<Vec3> points) {
        modeler::Mesh mesh;
        std::vector<PointId> ids;
        for (const Vec3& point : points) ids.push_back(mesh.AddPoint(point));
        for (std::size_t at = 0; at + 1 < ids.size(); ++at)
            mesh.AddPolygon(TagMake("BONE"), {ids[at], ids[at + 1]}, {{TagMake("BONE"), "B" + std::to_string(at)}});
        const std::string svg = app::SkeletonSvg(mesh, "rig.json");
        std::string titles;
        for (const char* title : {"front (x, y)", "side (z, y)", "top (x, z)"})
            if (svg.find(title) != std::string::npos) titles += std::string(titles.empty() ? "" : ", ") + title;
        return titles;
    };
    EXPECT_EQ(viewsOf({{0, 0, 0}, {0, 10, 0}, {3, 12, 2}}), "front (x, y), side (z, y)");
    EXPECT_EQ(viewsOf({{0, 0, 0}, {10, 0.2, 0}, {12, 0, 3}}), "front (x, y), top (x, z)");
    // An extent of a tenth of the largest is not flat yet; just under it is.
    EXPECT_EQ(viewsOf({{0, 0, 0}, {2, 15, 20}}), "front (x, y), side (z, y)");
    EXPECT_NE(viewsOf({{0, 0, 0}, {1.98, 15, 20}}), "front (x, y), side (z, y)");
}

// Cut in its middle, so that the fingers of a large rig, alike but for their ends, stay apart.
TEST(SkeletonSvg, ALongNameIsShortenedWithTheWholeNameOnHover) {
    const std::string name = "Metacarpal_Proximal_Phalanx_Of_The_Index.L";
    const std::string svg = app::SkeletonSvg(OneBone(name), "long.json");
    EXPECT_EQ(Count(svg, ">Metacarpal_P\u2026The_Index.L</text>"), 2);
    EXPECT_EQ(Count(svg, "<title>" + name + "\n"), 2 * 2);
}

// A crowd too thick for every name: the names that fit are drawn, the notes say how many did not.
TEST(SkeletonSvg, NamesThatFindNoRoomAreCountedInTheNotes) {
    modeler::Mesh mesh;
    const PointId start = mesh.AddPoint({0, 0, 0});
    for (int at = 0; at < 600; ++at)
        mesh.AddPolygon(TagMake("BONE"), {start, mesh.AddPoint({at % 2 ? 1.0 : -1.0, 1, 0})},
                        {{TagMake("BONE"), "Finger" + std::to_string(at)}});
    const std::string svg = app::SkeletonSvg(mesh, "crowd.json");
    const std::regex note(R"re(Hover over a bone or a name [^<]* (\d+) names found no room)re");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(svg, match, note));
    EXPECT_EQ(std::stoi(match[1]) + Count(svg, "<text class=\"name\""), 2 * 600);
    EXPECT_GT(Count(svg, "<text class=\"name\""), 2 * 40);
}

class HostSvg : public test_support::TestFolder {
protected:
    HostSvg() : TestFolder("skeleton-svg") {}
    void SetUp() override {
        TestFolder::SetUp();
        Write("mesh.json", kMesh);
        Write("drop.script", "drag \"Spine\" onto 2\n");
    }
    int Host(const std::vector<std::string>& options) {
        std::vector<std::string> words{OSTROD_HOST,   "--module",
                                       OSTROD_MODULE, (folder_ / "mesh.json").string(),
                                       "--script",    (folder_ / "drop.script").string()};
        words.insert(words.end(), options.begin(), options.end());
        return test_support::RunProgram({.argv = words}).status;
    }
};

// The picture shows the mesh the command left, the same one --out writes.
TEST_F(HostSvg, PicturesTheMeshAfterTheCommand) {
    const fs::path out = folder_ / "out.json";
    const fs::path svg = folder_ / "skeleton.svg";
    ASSERT_EQ(Host({"--out", out.string(), "--svg", svg.string()}), 0);
    EXPECT_EQ(Slurp(svg), app::SkeletonSvg(meshjson::ReadMeshFile(out.string()), "mesh.json"));
    EXPECT_NE(Slurp(svg), Svg());  // the drop moved something
    for (const auto& entry : fs::directory_iterator(folder_)) EXPECT_NE(entry.path().extension(), ".tmp");
}

TEST_F(HostSvg, WritesNothingWhenTheScriptIsBad) {
    std::ofstream(folder_ / "drop.script", std::ios::binary | std::ios::trunc) << "drag \"Nobody\" onto 0\n";
    const fs::path svg = folder_ / "skeleton.svg";
    EXPECT_EQ(Host({"--svg", svg.string()}), 2);
    EXPECT_FALSE(fs::exists(svg));
}

TEST_F(HostSvg, AnUnwritablePathIsBadInput) {
    EXPECT_EQ(Host({"--svg", (folder_ / "no-such-folder" / "skeleton.svg").string()}), 2);
}

}  // namespace
