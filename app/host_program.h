// One run of the host program: read the mesh and the script, load the module, run its command
// with the stand-in host and toolkit, check what was left behind, write the mesh.
#pragma once

#include "app/options.h"

namespace app {

// Answers the exit status.
int RunHostProgram(const Options& options);

}  // namespace app
