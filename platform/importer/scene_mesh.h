// An imported scene as the host's mesh.
//
// Points, in this order: every mesh's vertices at their world positions, node by node in
// depth-first file order and each node's meshes in its own order (a mesh two nodes show is there
// twice), with the vertices of one mesh that have the same position joined into one point; then
// one point per joint that an Ostrod starts or ends at, in joint order.
//
// Polygons, in this order: every face, in the same order as the points, of type "FACE" (three or
// more corners), "LINE" (two) or "VRTX" (one); then one Ostrod per joint that has a parent joint,
// a polygon of type "BONE" from the parent's point to its own, tagged "BONE" and "PART" with the
// joint's name and, when some mesh has vertex weights for it, "BNWT" with the same name (the
// weight group's name). The Ostrods of a joint tree thus link up in the host as the tree does.
#pragma once

#include <assimp/scene.h>

#include "platform/importer/imported_model.h"
#include "platform/importer/mesh_draft.h"

namespace importer {

constexpr TagType kFaceType = TagMake("FACE");
constexpr TagType kLineType = TagMake("LINE");
constexpr TagType kVertexType = TagMake("VRTX");
constexpr TagType kBoneType = TagMake("BONE");
constexpr TagType kBoneTag = TagMake("BONE");
constexpr TagType kPartTag = TagMake("PART");
constexpr TagType kWeightTag = TagMake("BNWT");

constexpr const char* kNoJoints = "no joints found";

// Throws ImportRefused for a scene the host cannot hold: a face naming a vertex its mesh does not
// have, a coordinate that is not finite, more points or polygons than a mesh file holds.
MeshDraft DraftFromScene(const aiScene& scene);
ImportedModel MeshFromScene(const aiScene& scene);  // the draft made the host's mesh

}  // namespace importer
