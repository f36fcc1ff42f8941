// Mesh files: the JSON form of a mesh, read with every value checked and written so that it
// reads back exactly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/files/output_file.h"
#include "formats/meshjson/mesh_attributes.h"
#include "standins/mesh/mesh.h"

namespace meshjson {

using modeler::Mesh;

// A mesh file nests four deep (file, polygon list, polygon, its tags; file, weight-map list, map,
// its weights, an entry: five); anything far deeper is not a mesh, and is refused before a parser
// has to descend into it.
constexpr int kMaxNesting = 8;

// Both throw problems::ProblemError, located on the line where the offending value starts. `file`
// names the text in problems.
Mesh ParseMesh(std::string_view text, const std::string& file);
// The same, for a text as files::ReadInputFile reads it: the room it keeps past the text's end is
// read where it is, as ReadMeshFile reads it, rather than the text copied into a padded one.
Mesh ParseMeshText(const std::string& text, const std::string& file);
Mesh ReadMeshFile(const std::string& path);
// The reader that finds and words every problem, which ParseMesh leaves the text to wherever its
// quick reader gives up (and always where the build has none): the same mesh for every text that
// ParseMesh takes, the same problem for every text it refuses.
// `limits`: the counts it holds the mesh to (smaller ones for a test of a limit).
Mesh ParseMeshReference(std::string_view text, const std::string& file, const MeshLimits& limits = {});

// One point per line, one polygon per line, one weight map per line; tags in code order; the weight
// maps only when the mesh has any. Throws problems::ProblemError,
// naming `file`, for a mesh that would not read back: a polygon or a weight map naming a point the
// mesh does not have, a coordinate that is not a finite number, a weight map that its readers
// would refuse.
std::string FormatMesh(const Mesh& mesh, const std::string& file = {});
// The same text, into an output opened already, in pieces as it is made; nothing is written when
// the mesh would not read back. Throws problems::ProblemError naming the output.
void WriteMesh(const Mesh& mesh, files::OutputFile& out);
// Written whole or not at all (files::OutputFile). Throws problems::ProblemError.
void WriteMeshFile(const Mesh& mesh, const std::string& path);
// The text a coordinate is written as: the shortest that reads back as the same double.
std::string NumberText(double value);

}  // namespace meshjson
