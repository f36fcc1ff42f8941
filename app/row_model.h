// Where each Ostrod's row is once the window has built its tree from the mesh: every row open, the
// top level and each row's children in the mesh's order, by the model of the window's hierarchy
// (reference/hierarchy), never by the plug-in's records. After a change that built the tree anew
// (a drop that moved an Ostrod, an undo, a redo), the row of the polygon the change concerned is
// found here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standins/mesh/mesh.h"

namespace app {

class RowModel {
public:
    explicit RowModel(const modeler::Mesh& mesh);

    // The row of the polygon's Ostrod, from 0; -1 for a polygon that is no Ostrod shown.
    int RowOf(PolygonId polygon) const;
    // Its row's depth, 0 at the top level; -1 for no Ostrod shown.
    int DepthOf(PolygonId polygon) const;
    // The polygon of the Ostrod that the polygon's Ostrod hangs from; 0 at the top level or for none.
    PolygonId ParentOf(PolygonId polygon) const;
    // The name its row shows in that mesh, the one the model was made of: the text of its "BONE"
    // tag, or "Bone N" without one; empty for no Ostrod.
    std::string NameOf(const modeler::Mesh& mesh, PolygonId polygon) const;
    // The name it shows without a "BONE" tag: "Bone N", N its place among the Ostrods.
    std::string UnnamedNameOf(PolygonId polygon) const;

private:
    struct Ostrod {
        PolygonId polygon = 0;
        int row = -1;
        int depth = -1;
        std::int32_t parent = -1;  // among the Ostrods
    };
    // The Ostrod's place among the Ostrods (from 0), -1 for none.
    std::int32_t Find(PolygonId polygon) const;

    std::vector<Ostrod> ostrods_;        // in scan order
    std::vector<std::int32_t> byPlace_;  // the Ostrod of each polygon's place, -1 for none
};

}  // namespace app
