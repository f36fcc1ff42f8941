// The meshes the benchmarks run on, and how much scanning the plug-in's algorithms need on them.
//
// A mesh holds `others` triangles over as many points, then a skeleton of `ostrods` Ostrods: one
// root, and below its tip chains of up to kChainLength Ostrods, so that the head of a chain is a
// subtree of kChainLength Ostrods. The skeleton comes last in both scan orders, as a rig added to
// a finished model does, so every parent search runs nearly the whole polygon list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/modeler/mesh.h"

namespace bench {

constexpr int kChainLength = 50;

struct BenchMesh {
    modeler::Mesh mesh;
    std::vector<PolygonId> ostrods;     // in scan order: the root, then chain after chain
    std::vector<PolygonId> chainHeads;  // the first Ostrod of every chain, children of the root
    int others = 0;
};

BenchMesh MakeBenchMesh(int ostrods, int others);

// Polygon visits as whole-list equivalents, so that a figure reads as "so many full scans".
struct ScanNeed {
    double polygonScans = 0;
    double pointScans = 0;
    double nodeWalks = 0;  // walks of the whole hierarchy, as NodeFind makes them
    double useScans = 0;   // polygon scans with the free-point pass's own callback
};

// What the build visits on mesh: pass 1, pass 2, and for every Ostrod the parent search,
// which stops at the first Ostrod in scan order whose tip is its start point; and in pass 2 a
// hierarchy walk per polygon, counted whole (an Ostrod's own lookup stops at its node, on average
// halfway, so this errs on the generous side only by the Ostrods' share of the polygons).
ScanNeed BuildNeed(const modeler::Mesh& mesh);
// What the free-point pass visits on mesh: one point scan, and for every point a polygon scan that
// stops at the first polygon using it. Its callback reads every point of each polygon it visits,
// so those scans are counted apart, to be read against a scan with that callback.
ScanNeed FreePointNeed(const modeler::Mesh& mesh);

ScanNeed operator+(ScanNeed a, ScanNeed b);

}  // namespace bench
