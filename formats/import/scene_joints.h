// Which nodes of a scene are the joints of its skeleton, and the tree they form.
//
// The joints are the nodes that some mesh's bones name; a scene whose meshes have no bones but
// which animates nodes (motion capture: BVH) takes the animated nodes instead. Other nodes are no
// joints, however many joints lie below them (an exporter's armature node, helper nodes): a joint
// hangs below the nearest joint above it, and a joint with none above is a root joint, the
// scene's root node among them when a bone or the animation names it.
//
// A bone names its node by name only, so a name is resolved to a node, not looked up: among the
// nodes of that name the bone takes the one nearest to its mesh in the tree (whose common
// ancestor with the node showing the mesh is deepest), one no earlier bone of the mesh took,
// and of those the one whose place is nearest the bone's bind position, then the first in file
// order. A mesh can thus bind two skeletons with the same names, and two characters of one scene
// keep a skeleton each. A bone without a name (assimp keeps at most 1,023 bytes of one, and leaves
// a longer name empty) takes the node that stands exactly in its bind frame, when one node does.
// An animation names its nodes the same way: its k-th channel of a name moves the k-th node of
// that name in file order. Joints of one name stay joints apart; the notices say which names
// repeat, and which bones name no node (they are left out).
//
// A joint's ends are its child nodes that are no joints and have neither children nor meshes (a
// BVH end site, an exporter's "_end" leaf): each ends a branch of its own, whether or not the joint
// has child joints too (a glTF file writes a detached branch's tip so).
//
// A bone's bind frame is where its mesh stands (the node showing it, or for a mesh its joints
// place, where they put it) times the inverse of its offset matrix. The nodes a bone's name
// leaves to choose from are told apart by where the node showing the mesh would put the bone, since
// where the joints put a mesh is known only once they are found.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/import/scene_nodes.h"

namespace importer {

struct Joint {
    int node;               // index into SceneNodes::nodes
    int parent;             // index into the joint list, the nearest joint above; -1 for a root joint
    int children = 0;       // joints whose parent it is
    std::vector<int> ends;  // the nodes it ends at (indices into nodes), in file order
};

// Where each mesh's bones are in the node tree, and where the mesh stands.
struct MeshBones {
    int shownBy = -1;            // the first node that shows the mesh in file order; -1 for none
    std::vector<int> boneNodes;  // per bone of the mesh: its node, -1 for a bone left out
    // Where the mesh's vertices stand, whichever node shows it, for a mesh its joints place
    // (glTF 2.0's skins): its first joint in file order as the joint stands, times the joint's
    // inverse bind matrix. None for a mesh that stands where the node showing it puts it.
    std::optional<Affine> placed;
};

struct JointTree {
    std::vector<Joint> joints;         // in depth-first file order: a joint's parent comes before it
    std::vector<int> jointOf;          // per node: its joint, -1 for a node that is none
    std::vector<MeshBones> meshes;     // per mesh of the scene
    std::vector<std::string> notices;  // names used by more than one joint, bones left out
};

// Throws problems::ProblemError, placed in no file, for a scene whose lists of meshes, bones or
// animations are broken. `skinsPlaceMeshes`: a mesh with bones stands where its joints put it.
JointTree FindJoints(const aiScene& scene, const SceneNodes& nodes, bool skinsPlaceMeshes = false);

// Where the vertices of mesh `mesh` stand in the world when node `node` shows it.
const Affine& PlaceOf(const JointTree& tree, const SceneNodes& nodes, unsigned mesh, std::size_t node);

// Names for a notice: each quoted, a long one cut, at most a few and a count of the rest.
std::string ListOfNames(const std::vector<std::string>& names);

// The name's first bytes, at most `most` of them, never cut inside a UTF-8 character.
std::string_view CutToBytes(std::string_view name, std::size_t most);

}  // namespace importer
