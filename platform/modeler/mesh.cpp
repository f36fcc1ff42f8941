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

void Mesh::RemovePoints(const std::unordered_set<PointId>& ids) {
    if (ids.empty()) return;
    std::erase_if(points_, [&](const Point& point) { return ids.contains(point.id); });
    Reindex();
}

void Mesh::Reindex() {
    pointIndex_.clear();
    for (std::size_t i = 0; i < points_.size(); ++i) pointIndex_[points_[i].id] = i;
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
    std::vector<std::pair<PolygonId, PointId>> dropped;
    // In scan order, as the whole sweep reports them.
    for (Polygon& polygon : polygons_) {
        if (only.contains(polygon.id)) SweepPolygon(polygon, pointIndex_, dropped);
    }
    return dropped;
}

std::string TagText(TagType tag) {
    return {char(tag >> 24), char((tag >> 16) & 0xFF), char((tag >> 8) & 0xFF), char(tag & 0xFF)};
}

}  // namespace modeler
