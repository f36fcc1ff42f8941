// Reading a model file with assimp as the host program does: in this process for the tests and
// benchmarks that know their files, and in a child process for a file from outside.
#pragma once

#include <string>

#include <assimp/Importer.hpp>

#include "formats/import/child_process.h"
#include "formats/import/imported_model.h"

namespace importer {

// No post-processing: faces stay as the file has them and vertices are joined by position when
// the mesh is made. The importer is told to leave FBX pivots folded into their nodes (no helper
// nodes in the joint tree) and to make no stand-in mesh for a file that holds only a skeleton.
constexpr unsigned kReadFlags = 0;
void ConfigureImporter(Assimp::Importer& importer);

// What the program says when assimp could not read a file and said why: its own message, or, for
// memory it could not have, the program's words for that.
std::string RefusalOfAssimp(const std::string& error);

// Whether assimp takes files of this extension ("fbx", any case, without the dot).
bool ImporterClaims(const std::string& extension);

// The import in this process, its answer made and read as the child's is. Throws
// problems::ProblemError, placed in no file: assimp's own message, or why the scene cannot be a mesh
// of the host.
ImportedModel ImportHere(const std::string& path);

// ImportHere in a child process within the limits; a crash, a hang or an answer that makes no
// sense is a problems::ProblemError, placed in no file, saying what happened.
ImportedModel ImportInChild(const std::string& path, const ChildLimits& limits = {});

}  // namespace importer
