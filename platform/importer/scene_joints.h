// Which nodes of a scene are the joints of its skeleton, and the tree they form.
//
// The joints are the nodes that some mesh's bones name, with their ancestors up to the scene's
// root node, which is left out (it is the importer's container, not a joint the file made). A
// scene whose meshes have no bones but which animates nodes (motion capture: BVH) takes the
// animated nodes and its end sites instead, an end site being a node under an animated one that
// is not animated itself and has neither children nor meshes. A named node is a joint even when it is the root: a BVH file's
// root joint is the scene's root node.
//
// Names are looked up as assimp itself does: the first node of that name in depth-first order.
// A bone that names no node has no place in the tree and is left out.
#pragma once

#include <vector>

#include "platform/importer/scene_nodes.h"

namespace importer {

struct Joint {
    int node;       // index into SceneNodes::nodes
    int parent;     // index into the joint list; -1 for a root joint
    bool weighted;  // some mesh has vertex weights for it
    bool hasChild;  // some joint has it as parent
};

// In depth-first file order, so a joint's parent comes before it.
std::vector<Joint> FindJoints(const aiScene& scene, const SceneNodes& nodes);

}  // namespace importer
