// The meshes the benchmarks run on, and what an action cannot avoid doing on them.
//
// A model mesh holds `others` triangles over as many points, then a skeleton of `ostrods` Ostrods:
// one root, and below its tip chains of up to kChainLength Ostrods, so that the head of a chain is
// a subtree of kChainLength Ostrods. The skeleton comes last in both scan orders, as a rig added
// to a finished model does.
//
// A character is a body of 100,000 or 1,000,000 triangles over about half as many points, each
// point shared by up to six triangles as on a real surface, then a rig: a root, limbs of up to
// kLimbLength Ostrods below it, and a prop Ostrod at the top level, not yet attached to the rig.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "standins/mesh/mesh.h"

namespace bench {

constexpr int kChainLength = 50;
constexpr int kLimbLength = 10;
constexpr const char* kPropName = "Prop";

struct BenchMesh {
    modeler::Mesh mesh;
    std::vector<PolygonId> ostrods;     // in scan order: the root, then chain after chain
    std::vector<PolygonId> chainHeads;  // the first Ostrod of every chain, children of the root
    int others = 0;
};

// Scrambled: the model's triangles in a seeded random order, so that the polygons name the points
// in no order the point scan follows; the skeleton is as in the ordered mesh.
enum class ModelOrder { AsMade, Scrambled };

BenchMesh MakeBenchMesh(int ostrods, int others, ModelOrder order = ModelOrder::AsMade);
// The rig has rigOstrods Ostrods ("Ostrod 1" the root, and so on) besides the prop.
modeler::Mesh MakeCharacter(int rigOstrods, int triangles = 100'000);

// The character skinned as a rig from another tool is: each body point weighed by two of the rig's
// Ostrods (by its place, 0.6 and 0.4), each Ostrod's weight map named by its "BNWT".
modeler::Mesh MakeSkinnedCharacter(int rigOstrods, int triangles);

// Ostrods alone, unnamed, one after another along x: chained, each starting at the tip of the one
// before, so that the chain is as deep as it is long; else each with a start of its own, all at the
// top level.
modeler::Mesh MakeOstrodLine(int ostrods, bool chained);

// The shapes a window of many rows is timed on: each Ostrod below the one before; each with three
// children (the mesh lists them a level at a time); one root with every other Ostrod its child.
// Ostrods are named "Ostrod 1" on, in the mesh's order, and each weighs its tip in a weight map of
// its own ("Ostrod N map").
enum class RigShape { Chain, Ternary, Wide };
modeler::Mesh MakeRig(RigShape shape, int ostrods);

// The whole-list scans an action cannot do without: one polygon scan for a build, and one polygon
// scan and one point scan more for a free-point pass.
struct ScanNeed {
    double polygonScans = 0;
    double pointScans = 0;
};

constexpr ScanNeed kBuildNeed{1, 0};
constexpr ScanNeed kFreePointNeed{1, 1};

ScanNeed operator+(ScanNeed a, ScanNeed b);

}  // namespace bench
