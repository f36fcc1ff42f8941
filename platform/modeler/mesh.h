// The stand-in host's mesh: points and polygons in scan order, named by opaque ids.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "plugin/abi/mesh_edit.h"

namespace modeler {

struct Point {
    PointId id = 0;
    Vec3 position{};
    int uses = 0;  // how often the polygons name the point, kept by the mesh
};

struct Polygon {
    PolygonId id = 0;
    TagType type = 0;
    std::vector<PointId> points;
    std::map<TagType, std::string> tags;  // ordered by code, which is the letters' order
};

// Where each element of a list stands, by its id. An id is a serial times an odd factor, so the
// serial comes back by multiplying with the factor's inverse: the place is read from a table by
// serial, without hashing, and an id no serial made lands outside the table.
class SerialIndex {
public:
    static constexpr std::size_t kNone = ~std::size_t(0);
    explicit SerialIndex(std::uint32_t factor);
    void Reserve(std::size_t serials) { at_.reserve(serials + 1); }
    void Set(std::uint32_t id, std::size_t index);
    std::size_t Find(std::uint32_t id) const;  // kNone when not set
    void Clear() { std::fill(at_.begin(), at_.end(), kNone); }

private:
    std::uint32_t inverse_;
    std::vector<std::size_t> at_;  // by serial
};

// Ids are the n-th serial times an odd constant: nonzero, unique while fewer than 2^32 are made,
// the same for the same file on every platform, and far from any index a caller might confuse
// them with. Points and polygons have sequences of their own.
class Mesh {
public:
    Mesh();
    PointId AddPoint(const Vec3& position);
    PolygonId AddPolygon(TagType type, std::vector<PointId> points, std::map<TagType, std::string> tags = {});
    // An id for a point made later (by an edit), taken from the point sequence now.
    PointId ReservePointId();
    void InsertPoint(PointId id, const Vec3& position);  // at the end of the scan order
    // Room for that many points and polygons in all, so that a mesh made whole at once (an import)
    // grows its lists and indices once.
    void MakeRoom(std::size_t points, std::size_t polygons);

    const std::vector<Point>& Points() const { return points_; }
    const std::vector<Polygon>& Polygons() const { return polygons_; }
    const Point* FindPoint(PointId id) const;
    Point* FindPoint(PointId id);
    const Polygon* FindPolygon(PolygonId id) const;
    Polygon* FindPolygon(PolygonId id);

    // After polygon's point list was set from before to what it holds now: the points' uses follow.
    void RecountUses(const Polygon& polygon, const std::vector<PointId>& before);
    // Takes the points out of the scan order at once; polygons keep naming them until
    // SweepPolygons. Answers whether a polygon still named one of them. Costs the points removed
    // and those after the first of them, so taking out points made last is cheap.
    bool RemovePoints(const std::unordered_set<PointId>& ids);
    // Drops from every polygon the points the mesh no longer has; answers what was dropped as
    // (polygon, point) pairs.
    std::vector<std::pair<PolygonId, PointId>> SweepPolygons();
    // The same for those polygons only, in scan order: enough when no point that a polygon named
    // was removed since the last sweep.
    std::vector<std::pair<PolygonId, PointId>> SweepPolygons(const std::unordered_set<PolygonId>& only);
    // The polygon's place in the scan order.
    std::size_t PlaceOf(const Polygon& polygon) const { return std::size_t(&polygon - polygons_.data()); }

private:
    void CountUses(const std::vector<PointId>& points, int by);

    std::vector<Point> points_;
    std::vector<Polygon> polygons_;
    SerialIndex pointIndex_;
    SerialIndex polygonIndex_;
    std::uint32_t pointSerial_ = 0;
    std::uint32_t polygonSerial_ = 0;
};

// The four letters of a code, first letter first.
std::string TagText(TagType tag);

}  // namespace modeler
