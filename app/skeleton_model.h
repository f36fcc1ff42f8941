// What the picture needs to know about each Ostrod of a mesh: where it lies, the texts the tree
// window shows for it, its depth in the window's hierarchy and the side of the body its name says.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "standins/mesh/mesh.h"

namespace app {

using Coordinates = std::array<double, 3>;

enum class Side { Centre, Left, Right };

struct DrawnOstrod {
    std::string name;                      // as the tree window shows it, but whole where it cuts at 99
    std::optional<std::string> weightMap;  // none when the Ostrod has no "BNWT" tag
    std::vector<Coordinates> ends;         // start, then tip; only the start for a one-point Ostrod
    std::optional<int> depth;              // none: not shown, in a closed chain or hanging from one
    bool inClosedChain = false;            // one of a closed chain of tips (a ring)
    Side side = Side::Centre;
};

// Names of the common schemes, their namespace ("mixamorig:") set aside, are on the left: ending
// ".L", "_L", "Left" (or ".l", "_l", "left" as a word of its own), starting "Left", "L_" (or
// "left", "l_"), or holding "_L_"; the same with R.
Side SideOfName(const std::string& name);

// One entry per Ostrod that has a point the mesh holds, in polygon order, with its depth in the
// window's hierarchy (reference/hierarchy).
std::vector<DrawnOstrod> OstrodsOf(const modeler::Mesh& mesh);

}  // namespace app
