/*
 * Keeps points and polygons in two vectors whose order is the scan order, with a SerialIndex
 * beside each that turns an id into a place. Whatever adds or moves an element has to update the
 * index in the same call, or lookups by id go to the wrong place. Each point also carries a count
 * of how often polygons name it, which lets RemovePoints tell without scanning polygons whether a
 * sweep has names to drop. Removal is in two stages: RemovePoints closes up the point list, then
 * SweepPolygons takes the missing ids out of the polygons.
 */
#include "platform/modeler/mesh.h"

#include <algorithm>
#include <utility>

namespace modeler {
namespace {

constexpr std::uint32_t kPointIdFactor = 0x9E3779B1u;
constexpr std::uint32_t kPolygonIdFactor = 0x85EBCA77u;
static_assert(kPointIdFactor % 2 == 1 && kPolygonIdFactor % 2 == 1, "an odd factor keeps ids unique");

// The inverse of an odd number modulo 2^32, by Newton's iteration: each step doubles the bits
// that are right, from three.
constexpr std::uint32_t InverseOf(std::uint32_t odd) {
    // An odd number times itself is 1 modulo 8, so it is its own inverse in the lowest three bits.
    // For 3, the first step gives 3 * (2 - 9) = -21, and 3 * -21 = -63, which is 1 modulo 64: six
    // bits are right.
    std::uint32_t x = odd;
    for (int step = 0; step < 5; ++step) x *= 2 - odd * x;
    return x;
}
static_assert(InverseOf(kPointIdFactor) * kPointIdFactor == 1 && InverseOf(kPolygonIdFactor) * kPolygonIdFactor == 1);

}  // namespace

SerialIndex::SerialIndex(std::uint32_t factor) : inverse_(InverseOf(factor)) {}

void SerialIndex::Set(std::uint32_t id, std::size_t index) {
    const std::uint32_t serial = id * inverse_;
    // The table grows up to the serial, so the id has to come from this index's own factor; an
    // unrelated id could ask for a huge table. The gaps are filled with kNone and read as not set.
    if (serial >= at_.size()) at_.resize(std::size_t(serial) + 1, kNone);
    at_[serial] = index;
}

std::size_t SerialIndex::Find(std::uint32_t id) const {
    const std::uint32_t serial = id * inverse_;
    return serial < at_.size() ? at_[serial] : kNone;
}

Mesh::Mesh() : pointIndex_(kPointIdFactor), polygonIndex_(kPolygonIdFactor) {}

// Counting up first leaves serial 0, and with it id 0, unused. The second id is 2 * 0x9E3779B1
// modulo 2^32, 0x3C6EF362, and the inverse turns it back into 2.
PointId Mesh::ReservePointId() { return ++pointSerial_ * kPointIdFactor; }

PointId Mesh::AddPoint(const Vec3& position) {
    const PointId id = ReservePointId();
    InsertPoint(id, position);
    return id;
}

void Mesh::InsertPoint(PointId id, const Vec3& position) {
    // The size before the push is the place the point is about to take.
    pointIndex_.Set(id, points_.size());
    points_.push_back(Point{id, position});
}

PolygonId Mesh::AddPolygon(TagType type, std::vector<PointId> points, std::map<TagType, std::string> tags) {
    const PolygonId id = ++polygonSerial_ * kPolygonIdFactor;
    // The uses have to be counted before the list is moved into the polygon, which may leave it
    // empty.
    CountUses(points, 1);
    polygonIndex_.Set(id, polygons_.size());
    polygons_.push_back(Polygon{id, type, std::move(points), std::move(tags)});
    return id;
}

void Mesh::MakeRoom(std::size_t points, std::size_t polygons) {
    points_.reserve(points);
    // Reserved and removed points have used up serials too, so the table's room is reckoned from
    // the serial and not from the list's length.
    pointIndex_.Reserve(pointSerial_ + points);
    polygons_.reserve(polygons);
    polygonIndex_.Reserve(polygonSerial_ + polygons);
}

const Point* Mesh::FindPoint(PointId id) const {
    const std::size_t at = pointIndex_.Find(id);
    // The pointer goes into the vector, so adding or removing points can leave it dangling or on
    // another point.
    return at == SerialIndex::kNone ? nullptr : &points_[at];
}

Point* Mesh::FindPoint(PointId id) { return const_cast<Point*>(std::as_const(*this).FindPoint(id)); }

const Polygon* Mesh::FindPolygon(PolygonId id) const {
    const std::size_t at = polygonIndex_.Find(id);
    return at == SerialIndex::kNone ? nullptr : &polygons_[at];
}

Polygon* Mesh::FindPolygon(PolygonId id) { return const_cast<Polygon*>(std::as_const(*this).FindPolygon(id)); }

void Mesh::CountUses(const std::vector<PointId>& points, int by) {
    for (PointId id : points) {
        // A point named twice by one polygon counts twice, and ids the mesh does not have are
        // passed over.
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
        const std::size_t at = pointIndex_.Find(id);
        if (at == SerialIndex::kNone) continue;
        places.push_back(at);
        // The count has to be read here, while the place still holds the removed point.
        used = used || points_[at].uses > 0;
        pointIndex_.Set(id, SerialIndex::kNone);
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
        // kept never gets ahead of i, so no point is overwritten before it is read. Removing B
        // from A B C D starts at place 1, moves C to 1 and D to 2, and cuts the list to three.
        points_[kept] = points_[i];
        pointIndex_.Set(points_[kept].id, kept);
        ++kept;
    }
    points_.resize(kept);
    return used;
}

namespace {

void SweepPolygon(Polygon& polygon, const SerialIndex& pointIndex,
                  std::vector<std::pair<PolygonId, PointId>>& dropped) {
    std::erase_if(polygon.points, [&](PointId point) {
        const bool gone = pointIndex.Find(point) == SerialIndex::kNone;
        // A point the polygon names twice is reported twice. No use is taken off, as the count
        // went away with the point.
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
    // 0x46414345 gives "FACE". The text is four bytes long whatever they are, zero bytes included.
    return {char(tag >> 24), char((tag >> 16) & 0xFF), char((tag >> 8) & 0xFF), char(tag & 0xFF)};
}

}  // namespace modeler
