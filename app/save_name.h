// Where the changes of a session without --out are offered to go, when the window is closed: a new
// mesh JSON file named after the mesh, "NAME-edited.json" ("NAME-edited-2.json" and on while such a
// file exists), beside the mesh when its folder takes new files (a model opened from a system
// folder may lie where the user cannot write), else in the current folder. It ends in ".json"
// whatever the mesh was read from, so that it opens again as the mesh JSON it holds.
#pragma once

#include <string>

namespace app {

std::string SuggestedSavePath(const std::string& meshFile);

// Whether a new file could be made there: tried, and let go.
bool CanBeMade(const std::string& path);

}  // namespace app
