// The skeleton picture as a person sees it: drawn by rsvg-convert, then read back pixel by pixel.
// Names are drawn one at a time, so that each one's ink, halo and all, is known exactly.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "app/skeleton_svg.h"
#include "formats/meshjson/mesh_file.h"
#include "tests/app/png_image.h"
#include "tests/support/process.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using app_test::Image;
using app_test::Rgba;

// Pixels, both ends included.
struct PixelBox {
    int left, top, right, bottom;
};

bool Overlap(const PixelBox& a, const PixelBox& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool Inside(const PixelBox& inner, const PixelBox& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::optional<PixelBox> InkOf(const Image& image) {
    std::optional<PixelBox> ink;
    const std::uint8_t* alpha = image.bytes.data() + 3;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, alpha += 4) {
            if (*alpha == 0) continue;
            if (!ink) ink = PixelBox{x, y, x, y};
            ink->left = std::min(ink->left, x);
            ink->right = std::max(ink->right, x);
            ink->bottom = y;
        }
    return ink;
}

std::vector<std::smatch> Matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::smatch> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back(*it);
    return found;
}

std::vector<std::string> Texts(const std::vector<std::smatch>& matches) {
    std::vector<std::string> texts;
    for (const std::smatch& m : matches) texts.push_back(m.str());
    return texts;
}

class Drawn : public test_support::TestFolder {
protected:
    Drawn() : TestFolder("skeleton-png") {}

    Image Render(const std::string& svg) { return RenderEach({svg}).front(); }

    // Each picture with nothing drawn but the one element.
    std::vector<Image> RenderEachAlone(const std::string& svg, const std::vector<std::string>& elements) {
        const std::size_t startEnd = svg.find(">\n", svg.find("<svg ")) + 2;
        std::vector<std::string> alone;
        for (const std::string& element : elements) alone.push_back(svg.substr(0, startEnd) + element + "\n</svg>\n");
        return RenderEach(alone);
    }

private:
    // A few rsvg-convert runs at a time: the program's start is most of what a small picture costs.
    std::vector<Image> RenderEach(const std::vector<std::string>& svgs) {
        const fs::path pictures = folder_ / "pictures";
        fs::remove_all(pictures);
        fs::create_directories(pictures);
        std::string names;
        for (std::size_t at = 0; at < svgs.size(); ++at) {
            std::ofstream(pictures / (std::to_string(at) + ".svg"), std::ios::binary) << svgs[at];
            names += std::to_string(at) + ".svg\n";
        }
        const test_support::Outcome drawn =
            test_support::RunProgram({.argv = {"xargs", "-P", "4", "-I{}", "rsvg-convert", "-o", "{}.png", "{}"},
                                      .input = names,
                                      .folder = pictures});
        EXPECT_EQ(drawn.status, 0) << "rsvg-convert (Debian's librsvg2-bin): " << drawn.err;
        std::vector<Image> images;
        for (std::size_t at = 0; at < svgs.size(); ++at) {
            const fs::path png = pictures / (std::to_string(at) + ".svg.png");
            std::optional<Image> image = app_test::ReadPng(png.string());
            EXPECT_TRUE(image) << png;
            images.push_back(image.value_or(Image{}));
        }
        return images;
    }

protected:
};

// The views' frames, where every name must lie.
std::vector<PixelBox> FramesOf(const std::string& svg) {
    const std::regex frame(
        R"re(<g class="view">\n<text[^\n]*\n<rect x="([0-9.]+)" y="([0-9.]+)" width="([0-9.]+)" height="([0-9.]+)")re");
    std::vector<PixelBox> frames;
    for (const std::smatch& m : Matches(svg, frame)) {
        const double x = std::stod(m[1]), y = std::stod(m[2]), w = std::stod(m[3]), h = std::stod(m[4]);
        frames.push_back({static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::ceil(x + w)),
                          static_cast<int>(std::ceil(y + h))});
    }
    return frames;
}

struct PictureCase {
    const char* name;
    std::function<modeler::Mesh()> mesh;
};

modeler::Mesh Humanoid() { return meshjson::ReadMeshFile(OSTROD_EXAMPLES "/humanoid.json"); }

// Fingers fanned out from one knuckle in the front view: seen from the side they are all one line.
modeler::Mesh Fan() {
    modeler::Mesh mesh;
    const PointId knuckle = mesh.AddPoint({0, 0, 0});
    for (int at = 0; at < 24; ++at) {
        const double angle = at * 3.14159 / 24;
        const PointId tip = mesh.AddPoint({std::cos(angle), std::sin(angle), 0});
        mesh.AddPolygon(TagMake("BONE"), {knuckle, tip},
                        {{TagMake("BONE"), "Finger" + std::to_string(at) + (at % 2 ? ".L" : ".R")}});
    }
    return mesh;
}

// Names long, cut, accented and wide, on a short chain.
modeler::Mesh LongNames() {
    modeler::Mesh mesh;
    PointId from = mesh.AddPoint({0, 0, 0});
    const std::vector<std::string> names{"Metacarpal_Proximal_Phalanx.L",
                                         "\xc3\x89paule.G",
                                         "WWWWWWWWWWWWWWWWWWWWWW",
                                         "gjpqy_descenders",
                                         "Ankle&\"Toe\"<1>",
                                         "\xe8\x82\xa9_shoulder"};
    for (std::size_t at = 0; at < names.size(); ++at) {
        const PointId tip = mesh.AddPoint({0.1 * static_cast<double>(at % 2), static_cast<double>(at + 1), 0});
        mesh.AddPolygon(TagMake("BONE"), {from, tip}, {{TagMake("BONE"), names[at]}});
        from = tip;
    }
    return mesh;
}

// Failures name the case, not its bytes.
void PrintTo(const PictureCase& tested, std::ostream* out) { *out << tested.name; }

class DrawnNames : public Drawn, public testing::WithParamInterface<PictureCase> {};

// No name's ink touches another's, and every one lies inside a view.
TEST_P(DrawnNames, NeverOverlapAndStayInTheirView) {
    const std::string svg = app::SkeletonSvg(GetParam().mesh(), "mesh.json");
    const std::vector<PixelBox> frames = FramesOf(svg);
    ASSERT_EQ(frames.size(), 2u);
    const std::vector<std::smatch> names = Matches(svg, std::regex(R"re(<text class="name"[^>]*>[^<]*</text>)re"));
    ASSERT_FALSE(names.empty());
    const std::vector<Image> drawn = RenderEachAlone(svg, Texts(names));
    std::vector<std::pair<std::string, PixelBox>> inks;
    for (std::size_t at = 0; at < names.size(); ++at) {
        const std::string name = names[at].str();
        const std::optional<PixelBox> ink = InkOf(drawn[at]);
        ASSERT_TRUE(ink) << name << " draws nothing";
        EXPECT_TRUE(Inside(*ink, frames[0]) || Inside(*ink, frames[1])) << name;
        for (const auto& [other, otherInk] : inks) EXPECT_FALSE(Overlap(*ink, otherInk)) << name << other;
        inks.emplace_back(name, *ink);
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, DrawnNames,
                         testing::Values(PictureCase{"Humanoid", Humanoid}, PictureCase{"Fan", Fan},
                                         PictureCase{"LongNames", LongNames}),
                         [](const testing::TestParamInfo<PictureCase>& tested) {
                             return std::string(tested.param.name);
                         });

// A body seen from the front, every bone apart from the others: a spine of two, an arm of two on
// each side, and a prop standing on its own.
modeler::Mesh Body() {
    modeler::Mesh mesh;
    const auto bone = [&](const char* name, Vec3 from, Vec3 to) {
        mesh.AddPolygon(TagMake("BONE"), {mesh.AddPoint(from), mesh.AddPoint(to)}, {{TagMake("BONE"), name}});
    };
    const PointId pelvis = mesh.AddPoint({0, 0, 0});
    const PointId waist = mesh.AddPoint({0, 1, 0});
    const PointId neck = mesh.AddPoint({0, 2, 0});
    const PointId elbowL = mesh.AddPoint({1, 2, 0});
    const PointId elbowR = mesh.AddPoint({-1, 2, 0});
    const auto link = [&](const char* name, PointId from, PointId to) {
        mesh.AddPolygon(TagMake("BONE"), {from, to}, {{TagMake("BONE"), name}});
    };
    link("Pelvis", pelvis, waist);
    link("Spine", waist, neck);
    link("UpperArm.L", neck, elbowL);
    link("Forearm.L", elbowL, mesh.AddPoint({2, 2, 0}));
    link("UpperArm.R", neck, elbowR);
    link("Forearm.R", elbowR, mesh.AddPoint({-2, 2, 0}));
    bone("Prop", {2, 0, 0}, {2, 1, 0});
    return mesh;
}

bool SameColour(const Rgba& a, const Rgba& b) {
    for (std::size_t channel = 0; channel < 4; ++channel)
        if (std::abs(a[channel] - b[channel]) > 8) return false;
    return true;
}

std::string Shown(const Rgba& c) {
    return "rgba(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," +
           std::to_string(c[3]) + ")";
}

// The colour of each bone's stroke in the front view, a third of the way along it.
std::map<std::string, Rgba> BoneColours(const std::string& svg, const Image& image) {
    const std::regex bone(
        R"re(<g class="ostrod"><title>([^\n]*)\n[^<]*</title>\n<line class="bone" x1="([-0-9.]+)" y1="([-0-9.]+)" x2="([-0-9.]+)" y2="([-0-9.]+)")re");
    std::map<std::string, Rgba> colours;
    for (const std::smatch& m : Matches(svg, bone)) {
        const double x = std::stod(m[2]) + (std::stod(m[4]) - std::stod(m[2])) / 3;
        const double y = std::stod(m[3]) + (std::stod(m[5]) - std::stod(m[3])) / 3;
        colours.try_emplace(m[1], image.At(static_cast<int>(x), static_cast<int>(y)));
    }
    return colours;
}

// The colour of each legend entry's swatch, by its text.
std::map<std::string, Rgba> SwatchColours(const std::string& svg, const Image& image) {
    const std::regex swatch(
        R"re(<line class="swatch" x1="([0-9.]+)" y1="([0-9.]+)" x2="([0-9.]+)"[^>]*/><text[^>]*>([^<]*)</text>)re");
    std::map<std::string, Rgba> colours;
    for (const std::smatch& m : Matches(svg, swatch))
        colours[m[4]] =
            image.At(static_cast<int>((std::stod(m[1]) + std::stod(m[3])) / 2), static_cast<int>(std::stod(m[2])));
    return colours;
}

// Bones of a side share its colour and differ from the other side's; the others are coloured by
// depth; the legend's swatches are the colours drawn.
TEST_F(Drawn, BonesAreColouredBySideElseByDepthAsTheLegendSays) {
    const std::string svg = app::SkeletonSvg(Body(), "body.json");
    const Image image = Render(svg);
    std::map<std::string, Rgba> bone = BoneColours(svg, image);
    std::map<std::string, Rgba> legend = SwatchColours(svg, image);
    ASSERT_EQ(bone.size(), 7u);
    EXPECT_TRUE(SameColour(bone["UpperArm.L"], bone["Forearm.L"])) << Shown(bone["Forearm.L"]);
    EXPECT_TRUE(SameColour(bone["UpperArm.R"], bone["Forearm.R"])) << Shown(bone["Forearm.R"]);
    EXPECT_FALSE(SameColour(bone["UpperArm.L"], bone["UpperArm.R"]));
    EXPECT_TRUE(SameColour(bone["Pelvis"], bone["Prop"]));  // both at the top level
    EXPECT_FALSE(SameColour(bone["Pelvis"], bone["Spine"]));
    for (const char* side : {"UpperArm.L", "UpperArm.R"}) {
        EXPECT_FALSE(SameColour(bone[side], bone["Pelvis"])) << side;
        EXPECT_FALSE(SameColour(bone[side], bone["Spine"])) << side;
    }
    EXPECT_TRUE(SameColour(legend["left: .L _L L_ Left"], bone["UpperArm.L"]));
    EXPECT_TRUE(SameColour(legend["right: .R _R R_ Right"], bone["UpperArm.R"]));
    EXPECT_TRUE(SameColour(legend["top level"], bone["Pelvis"]));
    EXPECT_TRUE(SameColour(legend["depth 1"], bone["Spine"]));
    for (const auto& [text, colour] : legend) EXPECT_EQ(colour[3], 255) << text << " has no swatch drawn";
}

// The title, each entry of the legend and the notes are drawn in the room the picture keeps for
// them, clear of the views and of one another.
TEST_F(Drawn, TitleAndLegendStayClearOfTheViews) {
    const std::string svg = app::SkeletonSvg(Humanoid(), "humanoid.json");
    const std::vector<PixelBox> frames = FramesOf(svg);
    ASSERT_EQ(frames.size(), 2u);
    const std::regex outside(R"re(<text class="(title|notes)"[^>]*>[^<]*</text>|<g class="item">.*?</g>)re");
    const std::vector<std::smatch> parts = Matches(svg, outside);
    const std::vector<Image> drawn = RenderEachAlone(svg, Texts(parts));
    std::vector<PixelBox> inks;
    for (std::size_t at = 0; at < parts.size(); ++at) {
        const std::string part = parts[at].str();
        const std::optional<PixelBox> ink = InkOf(drawn[at]);
        ASSERT_TRUE(ink) << part;
        for (const PixelBox& frame : frames) EXPECT_FALSE(Overlap(*ink, frame)) << part;
        EXPECT_LT(ink->right, drawn[at].width) << part;
        for (const PixelBox& other : inks) EXPECT_FALSE(Overlap(*ink, other)) << part;
        inks.push_back(*ink);
    }
    EXPECT_EQ(inks.size(), 2u + 9u);  // the title, the notes and the legend's nine entries
}

}  // namespace
