// What the user is told about the mesh when the window opens, so that an empty or short tree is
// never a silent surprise: no polygon of type "BONE", types that differ from it only in case,
// and Ostrods that the tree does not show because they close a chain of tips.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standins/mesh/mesh.h"

namespace app {

// About the polygon types.
std::vector<std::string> OstrodTypeNotes(const modeler::Mesh& mesh);

// The Ostrods that the tree cannot show, as the window builds it from the mesh: how many, and the
// first few names. Nullopt when every Ostrod is shown.
std::optional<std::string> HiddenOstrodsNote(const modeler::Mesh& mesh);

}  // namespace app
