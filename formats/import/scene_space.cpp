#include "formats/import/scene_space.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <assimp/commonMetaData.h>

#include "formats/import/scene_nodes.h"

namespace importer {
namespace {

// The readers' names, as assimp 5.2 gives them.
constexpr std::string_view kGltf2 = "glTF2 Importer";
constexpr std::string_view kFbx = "Autodesk FBX Importer";
constexpr std::string_view kBlender = "Blender 3D Importer (http://www.blender3d.org)";
constexpr std::string_view kSmd = "Valve SMD Importer";

// From Z up and -Y to the front: (x, y, z) becomes (x, z, -y), a quarter turn about X.
constexpr double kZUpRows[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};

constexpr double kCentimetresAMetre = 100;

// A copy: the name read is a local of this function.
std::string ReaderOf(const aiScene& scene) {
    aiString name;
    if (scene.mMetaData == nullptr || !scene.mMetaData->Get(AI_METADATA_SOURCE_FORMAT, name)) return {};
    return std::string(name.data, name.length);
}

// A setting the reader keeps, or FBX's own default where it keeps none.
template <typename T>
T Setting(const aiScene& scene, const char* key, T otherwise) {
    T value{};
    return scene.mMetaData != nullptr && scene.mMetaData->Get(key, value) ? value : otherwise;
}

// A float as the shortest decimal that reads back as it.
std::string DecimalText(float value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// That decimal as a double: the file's "2.54" stays 2.54, not the float nearest it.
double Decimal(float value) {
    const std::string text = DecimalText(value);
    double decimal = value;
    std::from_chars(text.data(), text.data() + text.size(), decimal);
    return decimal;
}

using Axis = std::array<double, 3>;

std::optional<Axis> AxisOf(int index, int sign) {
    if (index < 0 || index > 2 || (sign != 1 && sign != -1)) return std::nullopt;
    Axis axis{0, 0, 0};
    axis[std::size_t(index)] = sign;
    return axis;
}

Axis Cross(const Axis& a, const Axis& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// GlobalSettings, as assimp's reader keeps them in the scene's metadata: centimetres a unit, and
// the up, front and coordinate (right-hand) axes, each an index and a sign; where a setting is not
// kept, FBX's default (centimetres, +Y up, +Z front, +X).
void FbxSpace(const aiScene& scene, SceneSpace& space) {
    const float unit = Setting(scene, "UnitScaleFactor", 1.0f);
    const auto axis = [&](const char* index, const char* sign, int otherwise) {
        return AxisOf(Setting(scene, index, otherwise), Setting(scene, sign, 1));
    };
    const std::optional<Axis> up = axis("UpAxis", "UpAxisSign", 1), front = axis("FrontAxis", "FrontAxisSign", 2),
                              coord = axis("CoordAxis", "CoordAxisSign", 0);
    if (!(std::isfinite(unit) && unit > 0)) {
        space.notices.push_back("its unit (UnitScaleFactor " + DecimalText(unit) +
                                ") is no size: the rig is taken as metres, +Y up");
        return;
    }
    const auto opposite = [](const Axis& a) { return Axis{-a[0], -a[1], -a[2]}; };
    const Axis right = up && front ? Cross(*up, *front) : Axis{0, 0, 0};
    if (!coord || (right != *coord && opposite(right) != *coord)) {
        space.notices.push_back(
            "its axes (UpAxis, FrontAxis, CoordAxis) are no axis system: the rig is taken as "
            "metres, +Y up");
        return;
    }
    space.rig.metresPerUnit = Decimal(unit) / kCentimetresAMetre;
    if (right != *coord)
        space.notices.push_back(
            "its axes are left-handed: the rig is kept by its up and front axes, and stands "
            "mirrored");
    // The rows take each axis of the file to its own: right to +X, up to +Y, front to +Z.
    const double rows[3][3] = {
        {right[0], right[1], right[2]}, {(*up)[0], (*up)[1], (*up)[2]}, {(*front)[0], (*front)[1], (*front)[2]}};
    space.rig.toMetresYUp = QuaternionOf(rows);
}

}  // namespace

SceneSpace SpaceOf(const aiScene& scene) {
    SceneSpace space;
    const std::string reader = ReaderOf(scene);
    if (reader == kGltf2) space.skinsPlaceMeshes = true;
    else if (reader == kFbx) FbxSpace(scene, space);
    else if (reader == kBlender || reader == kSmd) space.rig.toMetresYUp = QuaternionOf(kZUpRows);
    return space;
}

}  // namespace importer
