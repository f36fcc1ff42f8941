// An imported scene as the host's mesh.
//
// Points, in this order: every mesh's vertices at their world positions, node by node in
// depth-first file order and each node's meshes in its own order (a mesh two nodes show is there
// twice), with the vertices of one mesh that have the same position and the same weights joined
// into one point; then, joint by joint in file order, the joint's point at its place in the bind
// pose and the points of its tips. A mesh stands where the node
// showing it puts it, or, in a scene whose skins place their meshes (glTF 2.0), a skinned mesh
// where its joints put it (scene_joints.h), whichever node shows it.
//
// Polygons, in this order: every face, in the same order as the points, of type "FACE" (three or
// more corners), "LINE" (two) or "VRTX" (one); then each joint's Ostrods, joint by joint: a bone
// starts at its own joint, so a joint has one Ostrod, a polygon of type "BONE", from its point to
// each child joint's and to the tip of each of its ends, in file order, and a joint without either
// one to a tip made for it. Each is
// tagged "BONE" and "PART" with the joint's name, "BFRM" with the joint's bind rotation (none
// where its frame flattens space) and "RIGS" with the space the scene's reader left it in
// (scene_space.h); the first of them also "BNWT" with the name of the joint's weight map, when it
// has one, so that a weight map is on one Ostrod only. The Ostrods of a joint tree thus link up in
// the host as the tree does: a joint's rows are its own, its children's below them, one row for
// each branch. A scene without joints has no Ostrod: its first polygon is tagged "RIGS" instead,
// where the space is other than metres with +Y up (a mesh without it is in those already), and no
// other polygon has a tag.
//
// Weight maps, one for each joint that weighs some point, in the joints' order: the weights the
// bones that name the joint give the vertices, each point's once (joined vertices weigh alike),
// a weight of 0 none, two bones of one mesh naming one joint their sum. A map takes its joint's
// name, and where joints share a name the second and later take it with ".001", ".002" and on, so
// that map names are unique in the mesh.
//
// A tip is where an end node of the joint stands (a BVH end site, an exporter's "_end" leaf, the
// tip of a branch a glTF file keeps beside the joint's child joints). A joint with neither ends nor
// child joints has one made: along the way from the parent joint, as far again as the joint is
// from it; and
// where that way has no length (a root joint that is also a leaf, a joint on its parent's place),
// along the joint's own Y axis, a hundredth of the rig's size away. The rig's size is the extent
// of its joints (the diagonal of the box around them); for joints that all stand in one place, the
// extent of the mesh, and 1 for a mesh of no extent either.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "formats/import/imported_model.h"
#include "formats/import/mesh_wire.h"
#include "formats/meshjson/mesh_attributes.h"
#include "plugin/abi/ostrod_vocabulary.h"

namespace importer {

constexpr TagType kFaceType = TagMake("FACE");
constexpr TagType kLineType = TagMake("LINE");
constexpr TagType kVertexType = TagMake("VRTX");

constexpr const char* kNoJoints = "no joints found";
// The notices of a scene, at most one of each kind: the node tree's links, repeated names, bones
// left out by name and without one, the space, mirrored frames, disagreeing binds, no joints.
constexpr std::size_t kMostSceneNotices = 8;
// Meshes binding one joint at places farther apart than this part of the rig's size are told of.
constexpr double kBindDisagreement = 1e-6;
constexpr double kMadeTipPart = 0.01;  // of the rig's size

// The scene worked out as the host's mesh and checked whole before any of it is written: every
// vertex's point, every count, the joints' points and Ostrods. It is then written in one pass
// straight into the import's answer. It reads the scene as it writes, so the scene must outlive it.
//
// Throws problems::ProblemError, placed in no file, for a scene the host cannot hold: a face or a
// bone naming a vertex its mesh does not have, a coordinate that is not finite, a weight that is
// not a finite number of 0 or more, more points or polygons than a mesh file holds.
class SceneMesh {
public:
    // `pointsKnown`, when given, is told the room of the points as soon as the first mesh's
    // vertices are joined, while the rest is worked out: that mesh's points, and two for each node
    // of the scene (the joints' points and tips); none for the meshes after it.
    // `limits`: what a mesh holds at most, or, for a test of a limit, less.
    explicit SceneMesh(const aiScene& scene, const std::function<void(const WireRoom&)>& pointsKnown = {},
                       const meshjson::MeshLimits& limits = {});
    SceneMesh(const SceneMesh&) = delete;
    SceneMesh& operator=(const SceneMesh&) = delete;
    ~SceneMesh();

    const std::vector<std::string>& Notices() const;
    // The shape of its answer with these notices and files read.
    WireModelShape AnswerShape(std::vector<std::string> notices, std::vector<std::string> filesRead) const;
    void WriteInto(WireModelWriter& out) const;  // out made from AnswerShape

private:
    struct Plan;
    std::unique_ptr<Plan> plan_;
};

// The room the scene's mesh is likely to take, from its meshes' counts alone, before any of it is
// worked out: each mesh's faces once, and for each of its bones a joint's two Ostrods. Its points
// are not known before its vertices are joined (a format may give every corner a vertex of its
// own, six or so to a point), and room the mesh does not fill would be held as long as the mesh:
// the room ahead has none for them.
WireRoom RoomAhead(const aiScene& scene);

// The host's mesh of the scene, with its notices, as the import's answer brings it.
ImportedModel MeshFromScene(const aiScene& scene, const meshjson::MeshLimits& limits = {});

}  // namespace importer
