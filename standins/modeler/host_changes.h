// What an edit will do to the mesh when it ends, one entry per changing call, and how each
// entry is applied.
#pragma once

#include <functional>
#include <optional>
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

// What applying some changes took away from the mesh, so that it can be put back: the changes
// themselves, which make it again, and for each what it replaced (a moved point's old place, a
// polygon's old point list, a tag's old text or none, a point made), the points removed at the end
// with their places and weight-map entries, and the point lists of polygons that lost points
// removed under them. Never a copy of the mesh.
struct AppliedChanges {
    struct Made {
        PointId point;
    };
    struct Moved {
        PointId point;
        Vec3 was;
    };
    struct Listed {
        std::size_t place;
        std::vector<PointId> was;
    };
    struct Tagged {
        std::size_t place;
        TagType tag;
        std::optional<std::string> was;
    };
    using Replaced = std::variant<Made, Listed, Tagged>;

    std::vector<Change> changes;  // those applied, in order
    // Moved points apart, a drop moving thousands: a move reads or writes nothing but the point's
    // place, so they are taken back first, whatever came between them.
    std::vector<Moved> moved;
    std::vector<Replaced> replaced;
    std::vector<PlacedPoint> removedPoints;
    std::vector<PlacedWeight> removedWeights;
    std::vector<Listed> swept;
    std::unordered_set<PolygonId> listsSet;  // polygons given new point lists, the swept ones too
    bool alters = false;                     // whether any of them made the mesh differ
};

// Applies the changes in call order, then takes out the points they removed (and any polygon's use
// of them). A change that names what the mesh lacks is skipped, said through `fault` when given.
AppliedChanges ApplyChanges(std::vector<Change> changes, Mesh& mesh,
                            const std::function<void(const std::string&)>& fault);
// Puts the mesh back as it was before ApplyChanges made `applied`.
void TakeBack(const AppliedChanges& applied, Mesh& mesh);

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
