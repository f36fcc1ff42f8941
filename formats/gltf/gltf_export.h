// A mesh as glTF 2.0, in metres with +Y up: its faces as one skinned mesh, its Ostrods as the
// skin's joints.
//
// What the file holds:
// - The mesh: every polygon of three or more points that is no Ostrod, as triangles (see
//   polygon_triangles.h), over the points they use, in the points' scan order. Polygons of fewer
//   points (lines, single points) are left out, and said.
// - The skeleton (rig_skeleton.h): a node for each joint, placed by its head and turned by its bind
//   rotation, below its parent joint's node; the root joints below one node that is no joint
//   ("Armature"), and each tip that ends a branch a node of its own below its joint, which is not
//   one of the skin's joints. The mesh's node is a root node without a transform, as a skinned
//   mesh's is placed by its joints alone.
// - The skin: the joints, in depth-first order, their inverse bind matrices made from the same
//   heads and rotations, and each vertex's four joints and weights (skin_weights.h).
// - A rig without faces has no mesh to skin: its joint nodes carry an animation of one key, the rest
//   pose, so that a reader that takes the nodes an animation moves for joints, where no mesh binds
//   any, finds the rig.
//
// The space: the rig's space (the "RIGS" tag, rig_frame.h) takes the mesh's coordinates into
// metres, +Y up and +Z to the front, once, for every place and every rotation; a mesh without one
// is taken to be in that space already. A joint without a bind rotation ("BFRM") is turned as the
// file's own axes are.
//
// Refused, placed in no file: a closed chain of Ostrods, a coordinate (a vertex, a joint's place, a
// node's offset) beyond the range of a 32-bit float, in which glTF holds them, a polygon naming a
// point the mesh does not have, more joints than JOINTS_0 can name (65,536), and a file larger than
// a binary glTF can hold (4 GiB).
#pragma once

#include <string>
#include <vector>

#include "standins/mesh/mesh.h"

namespace gltf {

enum class Container {
    Binary,    // one .glb
    Separate,  // a .gltf, its buffer in a .bin beside it
};

// A .glb is the document and then the buffer, in one file (the buffer's bytes the last chunk); a
// .gltf is the document alone, its JSON, with the buffer in the .bin beside it. Either is empty
// of a buffer when the mesh has neither faces nor Ostrods.
struct GltfFile {
    std::string document;
    std::string buffer;
    std::vector<std::string> notices;
};

constexpr std::size_t kMostJoints = 65536;

// bufferUri: the .bin's name as the .gltf refers to it (BufferUri), for Container::Separate.
// Throws problems::ProblemError.
GltfFile ExportGltf(const modeler::Mesh& mesh, Container container, const std::string& bufferUri = {});

// Whether ExportGltf would refuse the mesh, found without making the file: throws the same
// problems::ProblemError it would.
void CheckExportable(const modeler::Mesh& mesh);

// The .bin beside a .gltf: its name with the extension ".bin".
std::string BufferPathFor(const std::string& gltfPath);
// A file's name as a relative URI: every byte but letters, digits and "-._~" percent-encoded.
std::string BufferUri(const std::string& fileName);

}  // namespace gltf
