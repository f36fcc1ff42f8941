// An imported scene as the host's mesh.
//
// Points, in this order: every mesh's vertices at their world positions, node by node in
// depth-first file order and each node's meshes in its own order (a mesh two nodes show is there
// twice), with the vertices of one mesh that have the same position joined into one point; then,
// joint by joint in file order, the joint's point at its place in the bind pose and, for a joint
// without child joints, the point of its tip.
//
// Polygons, in this order: every face, in the same order as the points, of type "FACE" (three or
// more corners), "LINE" (two) or "VRTX" (one); then each joint's Ostrods, joint by joint: a bone
// starts at its own joint, so a joint has one Ostrod, a polygon of type "BONE", from its point to
// each child joint's, in file order, and a joint without child joints one to its tip. Each is
// tagged "BONE" and "PART" with the joint's name; the first of them also "BNWT" with the same name
// (the weight group's) when some vertex of some mesh has a weight above 0 for the joint, so that a
// weight map is on one Ostrod only. The Ostrods of a joint tree thus link up in the host as the
// tree does: a joint's rows are its own, its children's below them, one row for each branch.
//
// A tip is the joint's end node where it has one (a BVH end site, an exporter's "_end" leaf);
// else it lies along the way from the parent joint, as far again as the joint is from it; and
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

namespace importer {

constexpr TagType kFaceType = TagMake("FACE");
constexpr TagType kLineType = TagMake("LINE");
constexpr TagType kVertexType = TagMake("VRTX");
constexpr TagType kBoneType = TagMake("BONE");
constexpr TagType kBoneTag = TagMake("BONE");
constexpr TagType kPartTag = TagMake("PART");
constexpr TagType kWeightTag = TagMake("BNWT");

constexpr const char* kNoJoints = "no joints found";
// Meshes binding one joint at places farther apart than this part of the rig's size are told of.
constexpr double kBindDisagreement = 1e-6;
constexpr double kMadeTipPart = 0.01;  // of the rig's size

// The scene worked out as the host's mesh and checked whole before any of it is written: every
// vertex's point, every count, the joints' points and Ostrods. It is then written in one pass
// straight into the import's answer. It reads the scene as it writes, so the scene must outlive it.
//
// Throws problems::ProblemError, placed in no file, for a scene the host cannot hold: a face naming
// a vertex its mesh does not have, a coordinate that is not finite, more points or polygons than
// a mesh file holds.
class SceneMesh {
public:
    // `pointsKnown`, when given, is told the room of the points as soon as the first mesh's
    // vertices are joined, while the rest is worked out: that mesh's points, and two for each node
    // of the scene (the joints' points and tips); none for the meshes after it.
    explicit SceneMesh(const aiScene& scene, const std::function<void(const WireRoom&)>& pointsKnown = {});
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
ImportedModel MeshFromScene(const aiScene& scene);

}  // namespace importer
