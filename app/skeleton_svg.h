// The skeleton of a mesh as an SVG picture, so that a person sees at a glance what a command did:
// a front view (x to the right, y up) and a side view (z to the right, y up) side by side, each
// Ostrod a line from its start to its tip with a dot at each end and its name, every other
// polygon drawn faintly behind them.
#pragma once

#include <string>

#include "platform/modeler/mesh.h"

namespace app {

// Every number in it is finite, whatever the mesh's coordinates.
std::string SkeletonSvg(const modeler::Mesh& mesh);

}  // namespace app
