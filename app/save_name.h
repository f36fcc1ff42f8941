// Where the changes of a session without --out are offered to go, when the window is closed: a new
// file named after the mesh, "NAME-edited.json" ("NAME-edited-2.json" and on while such a file
// exists), beside the mesh when its folder takes new files (a model opened from a system folder may
// lie where the user cannot write), else in the current folder. It is mesh JSON, which opens again
// as what it holds, whatever the mesh was read from; or, for a model with a skin, which a rigger
// takes back to the tools it came from, binary glTF ("NAME-edited.glb").
#pragma once

#include <string>

namespace app {

constexpr const char* kMeshExtension = ".json";
constexpr const char* kSkinnedModelExtension = ".glb";
std::string SuggestedSavePath(const std::string& meshFile, const std::string& extension = kMeshExtension);

// Whether a new file could be made there: tried, and let go.
bool CanBeMade(const std::string& path);

}  // namespace app
