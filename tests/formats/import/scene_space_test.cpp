// The space each reader leaves a scene in: what is left for the rig to say, from the reader's name
// and, for FBX, from the file's GlobalSettings as the reader keeps them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/import/scene_space.h"
#include "tests/formats/import/import_fixture.h"
#include "tests/formats/import/scene_builder.h"

namespace import_test {
namespace {

// Only rows with this reader give a unit or axes; the other rows leave both empty.
constexpr const char* kFbx = "Autodesk FBX Importer";

// An FBX file's axes: up, front and coordinate axis, each an index and a sign.
struct Axes {
    // Index 0 is X, 1 is Y, 2 is Z. Plain ints let a row hold values that are no axis, such as
    // index 3 or sign 0.
    int up, upSign, front, frontSign, coord, coordSign;
};
// Right-handed, as up cross front gives the coordinate axis: Y x Z = +X. The left-handed row only
// flips coordSign.
constexpr Axes kYUp{1, 1, 2, 1, 0, 1};
// Z up with front -Y: Z x -Y = +X, so right-handed too.
constexpr Axes kZUp{2, 1, 1, -1, 0, 1};  // as Blender's own

struct SpaceCase {
    const char* name;
    const char* reader;  // null for none
    // Centimetres to one file unit: 2.54 gives a scale of 0.0254 metres. Empty leaves the setting
    // out of the scene, which is not the same as a bad value.
    std::optional<float> unit;
    std::optional<Axes> axes;
    // The scale to metres, then a quaternion as x y z w. "-0.707 0 0 0.707" is -90 degrees about
    // X, turning +Z up into +Y. The text is compared whole, so its last digits count.
    const char* rig;  // the space's text
    // Empty means no notices at all; never null, as the test reads its first character.
    const char* notice;
    bool skinsPlaceMeshes = false;
};

// googletest finds this by argument type, so it must stay in SpaceCase's namespace.
void PrintTo(const SpaceCase& c, std::ostream* out) { *out << c.name; }

// Refused axes drop the unit as well: those rows give 1 centimetre yet expect scale 1, not 0.01.
// Left-handed axes keep it.
const SpaceCase kSpaces[] = {
    {"no reader said", nullptr, std::nullopt, std::nullopt, "1 0 0 0 1", ""},
    {"glTF", "glTF2 Importer", std::nullopt, std::nullopt, "1 0 0 0 1", "", true},
    {"Collada, turned and scaled by its reader", "Collada Importer", std::nullopt, std::nullopt, "1 0 0 0 1", ""},
    {"Blender", "Blender 3D Importer (http://www.blender3d.org)", std::nullopt, std::nullopt,
     "1 -0.7071067811865475 0 0 0.7071067811865476", ""},
    {"SMD", "Valve SMD Importer", std::nullopt, std::nullopt, "1 -0.7071067811865475 0 0 0.7071067811865476", ""},
    {"FBX in centimetres", kFbx, 1.0f, kYUp, "0.01 0 0 0 1", ""},
    {"FBX in metres", kFbx, 100.0f, kYUp, "1 0 0 0 1", ""},
    {"FBX in inches, Z up", kFbx, 2.54f, kZUp, "0.0254 -0.7071067811865475 0 0 0.7071067811865476", ""},
    {"FBX X up, front -Y", kFbx, 1.0f, Axes{0, 1, 1, -1, 2, -1}, "0.01 -0.5 -0.5 0.5 0.5", ""},
    {"FBX without its settings: FBX's own", kFbx, std::nullopt, std::nullopt, "0.01 0 0 0 1", ""},
    {"FBX left-handed", kFbx, 1.0f, Axes{1, 1, 2, 1, 0, -1}, "0.01 0 0 0 1",
     "its axes are left-handed: the rig is kept by its up and front axes, and stands mirrored"},
    {"FBX with two axes alike", kFbx, 1.0f, Axes{1, 1, 1, 1, 0, 1}, "1 0 0 0 1",
     "its axes (UpAxis, FrontAxis, CoordAxis) are no axis system: the rig is taken as metres, +Y up"},
    {"FBX with an axis past Z", kFbx, 1.0f, Axes{3, 1, 2, 1, 0, 1}, "1 0 0 0 1",
     "its axes (UpAxis, FrontAxis, CoordAxis) are no axis system: the rig is taken as metres, +Y up"},
    {"FBX with a sign of 0", kFbx, 1.0f, Axes{1, 0, 2, 1, 0, 1}, "1 0 0 0 1",
     "its axes (UpAxis, FrontAxis, CoordAxis) are no axis system: the rig is taken as metres, +Y up"},
    {"FBX with a coordinate axis along up", kFbx, 1.0f, Axes{1, 1, 2, 1, 1, 1}, "1 0 0 0 1",
     "its axes (UpAxis, FrontAxis, CoordAxis) are no axis system: the rig is taken as metres, +Y up"},
    {"FBX of a unit below 0", kFbx, -1.0f, kYUp, "1 0 0 0 1",
     "its unit (UnitScaleFactor -1) is no size: the rig is taken as metres, +Y up"},
};

class SceneSpaces : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(SceneSpaces, SayWhatTheReaderLeftForTheRig) {
    const SpaceCase& c = GetParam();
    SceneBuilder scene;
    if (c.reader) scene.Reader(c.reader);
    if (c.unit) scene.Setting("UnitScaleFactor", *c.unit);
    // The six axis settings are written together or not at all, so no row covers a partly given
    // set.
    if (c.axes) {
        scene.Setting("UpAxis", c.axes->up);
        scene.Setting("UpAxisSign", c.axes->upSign);
        scene.Setting("FrontAxis", c.axes->front);
        scene.Setting("FrontAxisSign", c.axes->frontSign);
        scene.Setting("CoordAxis", c.axes->coord);
        scene.Setting("CoordAxisSign", c.axes->coordSign);
    }
    const importer::SceneSpace space = importer::SpaceOf(scene.Scene());
    EXPECT_EQ(rig::RigSpaceText(space.rig), c.rig);
    // Compares the whole list, so an extra notice fails too.
    EXPECT_EQ(space.notices, c.notice[0] ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    EXPECT_EQ(space.skinsPlaceMeshes, c.skinsPlaceMeshes);
}

// Row names hold spaces and commas, which googletest does not accept in test names, hence a name
// generator.
INSTANTIATE_TEST_SUITE_P(Readers, SceneSpaces, ::testing::ValuesIn(kSpaces), NamedCase());

}  // namespace
}  // namespace import_test
