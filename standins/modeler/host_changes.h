// What an edit will do to the mesh when it ends, one entry per changing call, and how each
// entry is applied.
#pragma once

#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "standins/mesh/mesh.h"

namespace modeler {

struct CreateChange {
    PointId point;
    Vec3 position;
};
struct MoveChange {
    PointId point;
    Vec3 position;
};
struct RemoveChange {
    PointId point;
};
struct PointsChange {
    PolygonId polygon;
    std::vector<PointId> points;
};
struct TagChange {
    PolygonId polygon;
    TagType tag;
    std::string text;
};
using Change = std::variant<CreateChange, MoveChange, RemoveChange, PointsChange, TagChange>;

// Whether applying the change to the mesh would make it differ: setting what is already there
// does not. A point or polygon the mesh lacks counts as a difference, to be on the safe side.
bool Alters(const Change& change, const Mesh& mesh);
// Applies the change; a removal only collects the point into `removed`, for the mesh to take out
// once every change is applied. A change that names a point or polygon the mesh does not have is
// skipped: it throws problems::ProblemError, a fault placed in no file, saying so.
void ApplyChange(const Change& change, Mesh& mesh, std::unordered_set<PointId>& removed);
// A point at infinity or at NaN is no place in the mesh, and no mesh file could hold it.
bool IsFinite(const Vec3& p);

}  // namespace modeler
