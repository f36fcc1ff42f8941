// The skeleton of a mesh as an SVG picture, so that a person sees at a glance what a command did:
// a front view (x to the right, y up) and a side view (z to the right, y up) side by side, each
// Ostrod a line from its start to its tip with its name, every other polygon drawn faintly behind
// them. Ostrods are coloured by the side of the body their names say, the others by their depth in
// the tree window's hierarchy; a legend says which colour is which, and hovering over an Ostrod
// shows its name, weight map and depth.
#pragma once

#include <string>

#include "standins/mesh/mesh.h"

namespace app {

// title: what the picture is of, the mesh file's name say; the count of Ostrods is added to it.
// Every number in it is finite, whatever the mesh's coordinates.
std::string SkeletonSvg(const modeler::Mesh& mesh, const std::string& title);

}  // namespace app
