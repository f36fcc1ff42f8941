#include "platform/modeler/mesh.h"

#include <algorithm>
#include <utility>

namespace modeler {
namespace {

constexpr std::uint32_t kPointIdFactor = 0x9E3779B1u;
constexpr std::uint32_t kPolygonIdFactor = 0x85EBCA77u;
static_assert(kPointIdFactor % 2 == 1 && kPolygonIdFactor % 2 == 1, "an odd factor keeps ids unique");

}  // namespace

PointId Mesh::ReservePointId() { return ++pointSerial_ * kPointIdFactor; }

PointId Mesh::AddPoint(const Vec3& position) {
    const PointId id = ReservePointId();
    InsertPoint(id, position);
    return id;
}

void Mesh::InsertPoint(PointId id, const Vec3& position) {
    pointIndex_[id] = points_.size();
    points_.push_back(Point{id, position});
}

PolygonId Mesh::AddPolygon(TagType type, std::vector<PointId> points, std::map<TagType, std::string> tags) {
    const PolygonId id = ++polygonSerial_ * kPolygonIdFactor;
    CountUses(points, 1);
    polygonIndex_[id] = polygons_.size();
    polygons_.push_back(Polygon{id, type, std::move(points), std::move(tags)});
    return id;
}

const Point* Mesh::FindPoint(PointId id) const {
    const auto found = pointIndex_.find(id);
    return found == pointIndex_.end() ? nullptr : &points_[found->second];
}

Point* Mesh::FindPoint(PointId id) { return const_cast<Point*>(std::as_const(*this).FindPoint(id)); }

const Polygon* Mesh::FindPolygon(PolygonId id) const {
    const auto found = polygonIndex_.find(id);
    return found == polygonIndex_.end() ? nullptr : &polygons_[found->second];
}

Polygon* Mesh::FindPolygon(PolygonId id) { return const_cast<Polygon*>(std::as_const(*this).FindPolygon(id)); }

void Mesh::CountUses(const std::vector<PointId>& points, int by) {
    for (PointId id : points) {
        if (Point* point = FindPoint(id)) point->uses += by;
    }
}

void Mesh::RecountUses(const Polygon& polygon, const std::vector<PointId>& before) {
    CountUses(before, -1);
    CountUses(polygon.points, 1);
}

bool Mesh::RemovePoints(const std::unordered_set<PointId>& ids) {
    std::vector<std::size_t> places;
    bool used = false;
    for (PointId id : ids) {
        const auto found = pointIndex_.find(id);
        if (found == pointIndex_.end()) continue;
        places.push_back(found->second);
        used = used || points_[found->second].uses > 0;
        pointIndex_.erase(found);
    }
    if (places.empty()) return false;
    std::sort(places.begin(), places.end());
    // The points after the first removed one close up, and only they are numbered again.
    std::size_t kept = places.front();
    std::size_t next = 0;
    for (std::size_t i = places.front(); i < points_.size(); ++i) {
        if (next < places.size() && places[next] == i) {
            ++next;
            continue;
        }
        points_[kept] = points_[i];
        pointIndex_[points_[kept].id] = kept;
        ++kept;
    }
    points_.resize(kept);
    return used;
}

namespace {

void SweepPolygon(Polygon& polygon, const std::unordered_map<PointId, std::size_t>& pointIndex,
                  std::vector<std::pair<PolygonId, PointId>>& dropped) {
    std::erase_if(polygon.points, [&](PointId point) {
        const bool gone = !pointIndex.contains(point);
        if (gone) dropped.emplace_back(polygon.id, point);
        return gone;
    });
}

}  // namespace

std::vector<std::pair<PolygonId, PointId>> Mesh::SweepPolygons() {
    std::vector<std::pair<PolygonId, PointId>> dropped;
    for (Polygon& polygon : polygons_) SweepPolygon(polygon, pointIndex_, dropped);
    return dropped;
}

std::vector<std::pair<PolygonId, PointId>> Mesh::SweepPolygons(const std::unordered_set<PolygonId>& only) {
    std::vector<std::size_t> places;
    for (PolygonId id : only) {
        if (const Polygon* polygon = FindPolygon(id)) places.push_back(PlaceOf(*polygon));
    }
    // In scan order, as the whole sweep reports them.
    std::sort(places.begin(), places.end());
    std::vector<std::pair<PolygonId, PointId>> dropped;
    for (std::size_t place : places) SweepPolygon(polygons_[place], pointIndex_, dropped);
    return dropped;
}

std::string TagText(TagType tag) {
    return {char(tag >> 24), char((tag >> 16) & 0xFF), char((tag >> 8) & 0xFF), char(tag & 0xFF)};
}

}  // namespace modeler
