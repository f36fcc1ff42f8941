// What a rig brings along beyond its points: the rotation each joint is bound in, and the space
// the file's coordinates are in. Both are kept as polygon tags on the rig's Ostrods, which the
// plug-in carries as they are through every drop, rename and refresh: so a joint the user moved
// keeps its rotation, and only its place changes.
//
// - `BFRM`, on every Ostrod of a joint: the joint's bind rotation in the mesh's own axes, a unit
//   quaternion written "x y z w", each number the shortest text that reads back exactly.
// - `RIGS`, on every Ostrod of an imported rig: how the mesh's coordinates become metres with +Y
//   up and +Z to the front (glTF's space): "s x y z w", the metres one unit of the mesh is, then
//   the rotation from the mesh's axes into those axes, applied after the scale. An imported model
//   without joints (a prop) has no Ostrod to carry it: its first polygon, which the plug-in never
//   touches, carries it instead, where it is other than metres with +Y up. The space read is the
//   first readable `RIGS` of the Ostrods in scan order, and only where no Ostrod has one the first
//   polygon's.
//
// A mesh without them (written by hand, or by a program that keeps no frames) has every joint in
// the world's axes, and its coordinates in metres with +Y up already.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plugin/abi/mesh_edit.h"

namespace rig {

constexpr TagType kBindFrameTag = TagMake("BFRM");
constexpr TagType kRigSpaceTag = TagMake("RIGS");

struct Quaternion {
    double x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quaternion&, const Quaternion&) = default;
};

struct RigSpace {
    double metresPerUnit = 1;
    Quaternion toMetresYUp;  // from the mesh's axes into +Y up, +Z front
    friend bool operator==(const RigSpace&, const RigSpace&) = default;
};

// The tags' texts. A text that is not four (five) finite numbers, or whose rotation is not of unit
// length to within 1e-6, or whose scale is not above zero, reads as absent: the tag is the
// program's own, and a hand-edited one that makes no sense is no frame.
std::string BindFrameText(const Quaternion& rotation);
std::optional<Quaternion> ReadBindFrame(std::string_view text);
std::string RigSpaceText(const RigSpace& space);
std::optional<RigSpace> ReadRigSpace(std::string_view text);

}  // namespace rig
