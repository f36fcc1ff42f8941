// A rig whose glTF takes every step of the export's arithmetic: coordinates in centimetres with +Z
// up (a rig space to take them into metres with +Y up), joints each turned by a quaternion of its
// own, quads and a concave polygon to cut into triangles, points weighed by up to three joints whose
// weights are made to sum to 1, and a point that no weight map weighs, bound to the Ostrod nearest
// to it.
#pragma once

#include <string>

namespace pe32 {

// Its mesh JSON.
std::string TurnedRig();

}  // namespace pe32
