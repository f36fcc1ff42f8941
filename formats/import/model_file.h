// Opening the file the host program is given: the host's mesh JSON, or natively any model format
// assimp reads (FBX, glTF, Collada, BVH, DirectX .x, SMD, MD5, MS3D, OBJ and more), imported in
// a child process.
//
// Which one is decided by the name, then the content:
// - a name ending in ".json" (any case) is mesh JSON;
// - natively, a name whose extension assimp takes is imported; a file with another or no extension
//   is mesh JSON when its first character other than white space (past the byte-order marks it
//   begins with, which the mesh file's reader refuses when there is more than one) is "{", and
//   imported otherwise
//   (assimp then looks at the content itself, and says when nothing reads it);
// - the PE32 build reads mesh JSON only: a file with no extension that starts with "{" is mesh
//   JSON, anything else is refused with a message saying so.
// What is not a regular file (a pipe, a device) is never looked into before it is read: it is
// mesh JSON.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "formats/import/imported_model.h"

namespace importer {

enum class ModelKind { MeshJson, Imported, NotReadHere };

// head: the file's first bytes.
ModelKind KindOf(const std::string& path, std::string_view head);
// The kind of the file of that name as it stands: its first bytes are read, when it is a regular file.
ModelKind KindOfFile(const std::string& path);
// How the host program writes a mesh into a file of that name, by its extension (any case): glTF
// 2.0 in one binary file for ".glb", and as JSON with its buffer in a ".bin" beside it for ".gltf";
// mesh JSON for ".json", no extension or one of no model format; and not at all under another
// model format's extension, where the file would be taken for that model when opened again. The
// model formats are those of assimp's list, fixed when the build is made, the same in every build
// (the PE32 build, which reads none of them, refuses them too).
enum class OutputKind { MeshJson, Glb, Gltf, Model };
OutputKind OutputKindOf(const std::string& path);
// The list the build fixed, lower case, without the dot ("fbx"; "mesh.xml" is there as "xml" too).
std::span<const char* const> ModelExtensions();

// The import module this program would run to import a model; empty where it has none.
std::string ImportModuleFile();

// Throws problems::ProblemError naming the file. Notices come back naming it too: an imported model
// with no polygon that begins like mesh JSON says it may be one.
ImportedModel OpenModelFile(const std::string& path);

}  // namespace importer
