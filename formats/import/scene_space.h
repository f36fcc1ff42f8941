// What the reader that made a scene has done to it already, and what is left for the rig to say:
// which of the file's unit, up axis, front axis and handedness assimp applied to the coordinates
// it hands back (so that each conversion happens once: what assimp applied is not applied again,
// and what it left is kept in the rig's space, `RIGS`, for the export), and where a skinned mesh
// stands. A scene says which reader made it (its "SourceAsset_Format"); found by trying assimp
// 5.2 on files of each kind, and by what Blender shows for the same files.
//
// | reader | unit | up, front | handedness | a skinned mesh | left for the rig |
// |---|---|---|---|---|---|
// | glTF 2.0 | metres, by definition | +Y, +Z, by definition | right | placed by its joints | nothing |
// | FBX | the file's (GlobalSettings' UnitScaleFactor, centimetres a unit), not applied | the file's (UpAxis, FrontAxis, CoordAxis and their signs), not applied | the file's, not applied | by its node | unit and axes |
// | Collada | `<unit>` applied, in the root node | `<up_axis>` turned to +Y, in the root node | right | by its node | nothing |
// | 3DS, MD5 | none stated | Z up turned to +Y, in the root node | right | by its node | nothing |
// | Blender (.blend) | metres | Z up, -Y front, not turned | right | by its node | the turn |
// | SMD | none stated | Z up, -Y front (the format's own), not turned | right | by its node | the turn |
// | X, MMD (.pmx) | none stated | +Y | left, made right (z negated) | by its node | nothing |
// | every other (BVH, OBJ, MS3D, ...) | none stated: metres | as they stand: +Y, +Z | right | by its node | nothing |
//
// A unit none states is taken as metres, as the host's mesh has it. An FBX axis system that
// is no axis system (two axes alike, an index or sign out of range) or a unit that is no size
// leaves the rig in metres, +Y up, said; a left-handed one (the coordinate axis the other way
// from up times front) is kept by its up and front axes, said: the rig then stands mirrored.
#pragma once

#include <string>
#include <vector>

#include <assimp/scene.h>

#include "formats/rig/rig_frame.h"

namespace importer {

struct SceneSpace {
    // glTF 2.0: a skinned mesh stands where its joints put it, not where the node showing it
    // does.
    bool skinsPlaceMeshes = false;
    rig::RigSpace rig;                 // how the scene's coordinates become metres, +Y up, +Z front
    std::vector<std::string> notices;  // at most one
};

SceneSpace SpaceOf(const aiScene& scene);

}  // namespace importer
