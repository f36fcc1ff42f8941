/*
 * Keeps a mesh in flat lists: points, polygons, the polygons' corners, and the tags of those
 * polygons that have some. Ids are serial numbers multiplied by an odd factor; a point's id is
 * looked up in an index of places, while a polygon's place is computed from its id alone. Corners
 * hold point ids, not places, so points can close up after a removal without any polygon being
 * rewritten. Removing points takes out their weights and reports whether polygons still used them;
 * a sweep then drops those corners, and the restoring methods put back the points and weights that
 * were recorded.
 */
#include "standins/mesh/mesh.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "base/memory/fresh_memory.h"

namespace modeler {
namespace {

constexpr std::uint32_t kPointIdFactor = 0x9E3779B1u;
constexpr std::uint32_t kPolygonIdFactor = Mesh::kPolygonIdFactor;
static_assert(kPointIdFactor % 2 == 1 && kPolygonIdFactor % 2 == 1, "an odd factor keeps ids unique");

// The inverse of an odd number modulo 2^32, by Newton's iteration: each step doubles the bits
// that are right, from three.
constexpr std::uint32_t InverseOf(std::uint32_t odd) {
    // An odd number squared is 1 modulo 8, so the number itself is its own inverse in the lowest
    // three bits.
    std::uint32_t x = odd;
    // For 3, the first step gives 3 * (2 - 9) = -21, and 3 * -21 = -63 is 1 modulo 64: six bits
    // are right. Four steps cover all 32 bits, and a further one multiplies by 1.
    for (int step = 0; step < 5; ++step) x *= 2 - odd * x;
    return x;
}
static_assert(InverseOf(kPointIdFactor) * kPointIdFactor == 1 && InverseOf(kPolygonIdFactor) * kPolygonIdFactor == 1);
constexpr std::uint32_t kPolygonIdInverse = InverseOf(kPolygonIdFactor);

// Untagged polygons share this one empty set, so references to it stay valid whatever happens to a
// mesh's lists.
const Tags kNoTags;

// The room a list has past its end, as bytes.
template <typename List>
std::span<std::byte> RoomOf(List& list) {
    // These bytes hold no elements yet, and the span is good only until the list reallocates.
    return std::as_writable_bytes(std::span(list.data() + list.size(), list.capacity() - list.size()));
}

// Room made at once for a large mesh is filled from its start as the mesh is read.
template <typename T>
void AdviseRoom(const std::vector<T>& list) {
    memory::AdviseLargePages(list.data(), list.capacity() * sizeof(T));
}

PolygonId PolygonIdAt(std::size_t place) { return Mesh::IdAt(place); }

}  // namespace

PointId PointList::at(std::size_t at) const {
    if (at >= size_) throw std::out_of_range("PointList::at");
    return data_[at];
}

const Tags& NoTags() { return kNoTags; }

// The binary search finds the first tagged entry at or after the place; for the end iterator that
// is the end of the tagged list.
PolygonRange::Iterator::Iterator(const Mesh* mesh, std::size_t place)
    : mesh_(mesh), place_(place), tagged_(mesh->TaggedFrom(place)) {}

PolygonRange::Iterator PolygonRange::begin() const { return Iterator(mesh_, 0); }
PolygonRange::Iterator PolygonRange::end() const { return Iterator(mesh_, size()); }
std::size_t PolygonRange::size() const { return mesh_->polygons_.size(); }
Polygon PolygonRange::operator[](std::size_t place) const { return mesh_->PolygonAt(place); }
Polygon PolygonRange::at(std::size_t place) const {
    if (place >= size()) throw std::out_of_range("PolygonRange::at");
    return mesh_->PolygonAt(place);
}

SerialIndex::SerialIndex(std::uint32_t factor) : inverse_(InverseOf(factor)) {}

// The inverse turns an id back into its serial, which is the slot: the id of serial 3 lands in
// slot 3. The table grows to the highest serial set, with the slots between marked empty. Setting
// Mesh::kNone forgets the id.
void SerialIndex::Set(std::uint32_t id, std::size_t index) {
    const std::uint32_t serial = id * inverse_;
    if (serial >= at_.size()) at_.resize(std::size_t(serial) + 1, kNone);
    at_[serial] = index == Mesh::kNone ? kNone : std::uint32_t(index);
}

// Consecutive serials take consecutive slots, so no id has to be multiplied back. With first 5,
// index 4 and count 3, slots 5, 6 and 7 hold 4, 5 and 6.
void SerialIndex::SetSerials(std::uint32_t first, std::size_t index, std::size_t count) {
    if (count == 0) return;
    if (first + count > at_.size()) at_.resize(first + count, kNone);
    std::uint32_t* const at = at_.data() + first;
    for (std::size_t i = 0; i < count; ++i) at[i] = std::uint32_t(index + i);
}

std::span<std::byte> SerialIndex::Room() { return RoomOf(at_); }

Mesh::Mesh() : pointIndex_(kPointIdFactor) {}
Mesh::Mesh(const Mesh& other) = default;
Mesh::Mesh(Mesh&& other) noexcept = default;
Mesh& Mesh::operator=(const Mesh& other) = default;
Mesh& Mesh::operator=(Mesh&& other) noexcept = default;
Mesh::~Mesh() = default;

// Uses up a serial even if no point is ever inserted with the id. Removing a point does not give
// its serial back.
PointId Mesh::ReservePointId() { return ++pointSerial_ * kPointIdFactor; }

PointId Mesh::AddPoint(const Vec3& position) {
    const PointId id = ReservePointId();
    InsertPoint(id, position);
    return id;
}

// The index is set before the point is appended, while the list's size is still the new point's
// place. The id must not belong to a point already here, or the index would lose track of the
// earlier one.
void Mesh::InsertPoint(PointId id, const Vec3& position) {
    pointIndex_.Set(id, points_.size());
    points_.push_back(Point{id, position});
}

PolygonId Mesh::AddPolygon(TagType type, std::span<const PointId> points) {
    // The shared list is counted in 32 bits, and the last bit marks a list of its own.
    if (corners_.size() + points.size() >= kApart) throw std::length_error("more than 2^31 point uses in one mesh");
    // Counted once per corner, so a point listed twice counts twice. The length check comes first
    // so that a throw leaves the counts and lists as they were.
    CountUses(points, 1);
    polygons_.push_back(Slot{type, std::uint32_t(corners_.size()), std::uint32_t(points.size())});
    tagIndex_.push_back(kUntagged);
    corners_.insert(corners_.end(), points.begin(), points.end());
    return PolygonIdAt(polygons_.size() - 1);
}

PolygonId Mesh::AddPolygonOfPlaces(TagType type, std::span<const std::uint32_t> places) {
    AddPolygonsOfPlaces(type, std::uint32_t(places.size()), 1, places.data());
    return PolygonIdAt(polygons_.size() - 1);
}

void Mesh::AddPoints(std::span<const Vec3> positions) {
    const std::size_t first = points_.size();
    // Must give the same serials as the loop below, which raises pointSerial_ before each use: the
    // first new point gets pointSerial_ + 1 at place `first`.
    pointIndex_.SetSerials(pointSerial_ + 1, first, positions.size());
    for (const Vec3& position : positions) points_.push_back(Point{++pointSerial_ * kPointIdFactor, position});
}

// The corners are places in the point list, laid end to end with the same number for each polygon.
// They are not checked, so each must be below the number of points. Having places saves an id
// lookup per corner when counting uses.
void Mesh::AddPolygonsOfPlaces(TagType type, std::uint32_t corners, std::size_t polygons, const std::uint32_t* places) {
    const std::size_t uses = std::size_t(corners) * polygons;
    if (corners_.size() + uses >= kApart) throw std::length_error("more than 2^31 point uses in one mesh");
    const std::size_t first = corners_.size();
    Point* const points = points_.data();
    for (std::size_t c = 0; c < uses; ++c) {
        Point& point = points[places[c]];
        ++point.uses;
        corners_.push_back(point.id);
    }
    // With 12 corners already in the shared list and four per polygon, the new polygons start at
    // 12, 16 and 20.
    for (std::size_t p = 0; p < polygons; ++p)
        polygons_.push_back(Slot{type, std::uint32_t(first + p * corners), corners});
    tagIndex_.resize(polygons_.size(), kUntagged);
}

PolygonId Mesh::AddPolygon(TagType type, const std::vector<PointId>& points, Tags tags) {
    const PolygonId id = AddPolygon(type, std::span<const PointId>(points));
    if (!tags.empty()) {
        // The new polygon has the highest place, so appending its entry keeps tagged_ sorted and
        // no other entry needs a new number. Empty tags get no entry.
        tagIndex_.back() = std::uint32_t(tagged_.size());
        tagged_.emplace_back(std::uint32_t(polygons_.size() - 1), std::move(tags));
    }
    return id;
}

// The numbers are what will be added, not totals. The advice comes after the reserves because it
// applies to the storage they leave in place.
void Mesh::MakeRoom(std::size_t points, std::size_t polygons, std::size_t uses) {
    points_.reserve(points_.size() + points);
    pointIndex_.Reserve(pointSerial_ + points);
    polygons_.reserve(polygons_.size() + polygons);
    tagIndex_.reserve(tagIndex_.size() + polygons);
    corners_.reserve(corners_.size() + uses);
    AdviseRoom(points_);
    AdviseRoom(polygons_);
    AdviseRoom(corners_);
}

std::vector<std::span<std::byte>> Mesh::Room() {
    return {RoomOf(points_), pointIndex_.Room(), RoomOf(polygons_), RoomOf(corners_)};
}

// Serials of polygons start at 1 for place 0, so id 0 names none. Since an id is computed from a
// place, moving a slot would change its polygon's id. The place may lie past the end of a mesh;
// PlaceOf checks that.
std::size_t Mesh::PlaceOfId(PolygonId id) {
    const std::uint32_t serial = id * kPolygonIdInverse;
    return serial >= 1 ? std::size_t(serial - 1) : kNone;
}

std::size_t Mesh::PlaceOf(PolygonId id) const {
    const std::size_t place = PlaceOfId(id);
    return place < polygons_.size() ? place : kNone;
}

std::optional<Polygon> Mesh::FindPolygon(PolygonId id) const {
    const std::size_t place = PlaceOf(id);
    if (place == kNone) return std::nullopt;
    return PolygonAt(place);
}

// Relies on tagged_ being sorted by place. With entries for places 2, 5 and 9, asking for 5 gives
// 1, for 6 gives 2 and for 10 gives 3, the end.
std::size_t Mesh::TaggedFrom(std::size_t place) const {
    return std::size_t(std::lower_bound(tagged_.begin(), tagged_.end(), place,
                                        [](const auto& entry, std::size_t at) { return entry.first < at; }) -
                       tagged_.begin());
}

Polygon Mesh::PolygonAt(std::size_t place) const {
    return Polygon{PolygonIdAt(place), polygons_[place].type, PointsOf(place), TagList(TagsOf(place))};
}

PointList Mesh::PointsOf(std::size_t place) const { return ListOf(polygons_[place]); }

// The reference points into tagged_ for a tagged polygon, so adding or removing another entry may
// invalidate it.
const Tags& Mesh::TagsOf(std::size_t place) const {
    const std::uint32_t at = tagIndex_[place];
    return at != kUntagged ? tagged_[at].second : kNoTags;
}

// The first change gives the polygon a list of its own in apart_, and slot.first then counts in
// apart_ instead of corners_; the old corners stay in the shared list, unread. Later changes reuse
// the own list, so `points` must not be a view of it. Use counts are not touched here: RecountUses
// does that.
void Mesh::SetPolygonPoints(std::size_t place, std::span<const PointId> points) {
    Slot& slot = polygons_[place];
    if (!(slot.count & kApart)) {
        slot.first = std::uint32_t(apart_.size());
        apart_.emplace_back();
    }
    apart_[slot.first].assign(points.begin(), points.end());
    slot.count = kApart | std::uint32_t(points.size());
}

void Mesh::SetPolygonTag(std::size_t place, TagType tag, std::string text) {
    if (tagIndex_[place] == kUntagged) {
        const std::size_t at = TaggedFrom(place);
        tagged_.emplace(tagged_.begin() + std::ptrdiff_t(at), std::uint32_t(place), Tags{});
        // Sets the index of the new entry as well as of those it pushed back, so the lookup below
        // finds it.
        RenumberTagged(at);
    }
    tagged_[tagIndex_[place]].second[tag] = std::move(text);
}

void Mesh::RenumberTagged(std::size_t from) {
    for (std::size_t at = from; at < tagged_.size(); ++at) tagIndex_[tagged_[at].first] = std::uint32_t(at);
}

// An entry goes with its last tag, which moves the later entries one down, so their indexes are
// written again.
void Mesh::RemovePolygonTag(std::size_t place, TagType tag) {
    const std::uint32_t at = tagIndex_[place];
    if (at == kUntagged) return;
    tagged_[at].second.erase(tag);
    if (!tagged_[at].second.empty()) return;
    tagged_.erase(tagged_.begin() + std::ptrdiff_t(at));
    tagIndex_[place] = kUntagged;
    RenumberTagged(at);
}

// An id that no longer has a point is passed over, so lists naming removed points can be counted
// too.
void Mesh::CountUses(std::span<const PointId> points, int by) {
    for (PointId id : points) {
        if (Point* point = FindPoint(id)) point->uses += by;
    }
}

// Call this after the polygon's points were changed, with a copy of the earlier list. A point in
// both lists goes down and up again and ends unchanged.
void Mesh::RecountUses(std::size_t place, std::span<const PointId> before) {
    CountUses(before, -1);
    const PointList now = PointsOf(place);
    CountUses(std::span<const PointId>(now.data(), now.size()), 1);
}

// Returns whether a removed point was still a corner of some polygon, which tells the caller that
// a sweep is needed. Weights go for every id given, even one that has no point. What is recorded
// carries the place held before the removal, in rising order within each list, as the restoring
// methods need it.
bool Mesh::RemovePoints(const std::unordered_set<PointId>& ids, std::vector<PlacedWeight>* taken,
                        std::vector<PlacedPoint>* points) {
    if (!ids.empty()) {
        for (std::size_t m = 0; m < weightMaps_.size(); ++m) {
            std::vector<Weight>& weights = weightMaps_[m].weights;
            std::size_t kept = 0;
            for (std::size_t at = 0; at < weights.size(); ++at) {
                if (!ids.contains(weights[at].point)) weights[kept++] = weights[at];
                else if (taken) taken->push_back(PlacedWeight{m, at, weights[at]});
            }
            weights.resize(kept);
        }
    }
    std::vector<std::size_t> places;
    bool used = false;
    for (PointId id : ids) {
        const std::size_t at = pointIndex_.Find(id);
        if (at == kNone) continue;
        places.push_back(at);
        used = used || points_[at].uses > 0;
        pointIndex_.Set(id, kNone);
    }
    if (places.empty()) return false;
    // The set yields ids in no particular order, while the walk below meets the removed places
    // from the lowest up.
    std::sort(places.begin(), places.end());
    if (points)
        for (const std::size_t place : places) points->push_back(PlacedPoint{place, points_[place]});
    // The points after the first removed one close up, and only they are numbered again.
    std::size_t kept = places.front();
    std::size_t next = 0;
    // Removing places 1 and 3 from A B C D E moves C to 1 and E to 2, and the list is cut to
    // three.
    for (std::size_t i = places.front(); i < points_.size(); ++i) {
        if (next < places.size() && places[next] == i) {
            ++next;
            continue;
        }
        points_[kept] = points_[i];
        pointIndex_.Set(points_[kept].id, kept);
        ++kept;
    }
    points_.resize(kept);
    return used;
}

// Merges the removed points back by the places they had, which must be in rising order. They
// return with the use counts recorded at removal.
void Mesh::RestorePoints(std::span<const PlacedPoint> points) {
    if (points.empty()) return;
    const std::size_t first = std::min(points.front().place, points_.size());
    const std::vector<Point> after(points_.begin() + std::ptrdiff_t(first), points_.end());
    points_.resize(first);
    std::size_t next = 0;
    std::size_t kept = 0;
    while (next < points.size() || kept < after.size()) {
        // A removed point goes in once the list has grown to its place. With A C E left, B for 1
        // and D for 3, the order is B at 1, C at 2, D at 3, then E. If the kept points run out
        // first, the rest are appended.
        const bool restored = next < points.size() && (points[next].place <= points_.size() || kept == after.size());
        points_.push_back(restored ? points[next++].point : after[kept++]);
        pointIndex_.Set(points_.back().id, points_.size() - 1);
    }
}

std::size_t Mesh::AddWeightMap(WeightMap map) {
    weightMaps_.push_back(std::move(map));
    return weightMaps_.size() - 1;
}

// Gives the first map of that name. The pointer may go stale when another map is added.
const WeightMap* Mesh::FindWeightMap(std::string_view name) const {
    const auto found =
        std::find_if(weightMaps_.begin(), weightMaps_.end(), [&](const WeightMap& map) { return map.name == name; });
    return found == weightMaps_.end() ? nullptr : &*found;
}

void Mesh::RestoreWeights(std::span<const PlacedWeight> taken) {
    // In the order they were taken, each entry's place counts the entries before it that were
    // kept and those already put back: inserting in that order puts every entry where it stood.
    for (const PlacedWeight& entry : taken) {
        std::vector<Weight>& weights = weightMaps_.at(entry.map).weights;
        weights.insert(weights.begin() + std::ptrdiff_t(std::min(entry.place, weights.size())), entry.weight);
    }
}

// Leaves the use counts right without a recount: kept points appear as often as before, and the
// dropped ones have no point to count. A polygon left with few corners or none keeps its place and
// id.
void Mesh::SweepPolygon(std::size_t place, std::vector<std::pair<PolygonId, PointId>>& dropped) {
    const PointList list = PointsOf(place);
    const auto gone = [&](PointId point) { return pointIndex_.Find(point) == kNone; };
    // Polygons that lost nothing return here, so they stay in the shared list rather than getting
    // one of their own.
    if (std::none_of(list.begin(), list.end(), gone)) return;
    std::vector<PointId> kept;
    for (PointId point : list) {
        if (gone(point)) dropped.emplace_back(PolygonIdAt(place), point);
        else kept.push_back(point);
    }
    SetPolygonPoints(place, kept);
}

std::vector<std::pair<PolygonId, PointId>> Mesh::SweepPolygons() {
    std::vector<std::pair<PolygonId, PointId>> dropped;
    for (std::size_t place = 0; place < polygons_.size(); ++place) SweepPolygon(place, dropped);
    return dropped;
}

// Ids that name no polygon of this mesh are skipped.
std::vector<std::pair<PolygonId, PointId>> Mesh::SweepPolygons(const std::unordered_set<PolygonId>& only) {
    std::vector<std::size_t> places;
    for (PolygonId id : only) {
        if (const std::size_t place = PlaceOf(id); place != kNone) places.push_back(place);
    }
    // In scan order, as the whole sweep reports them.
    std::sort(places.begin(), places.end());
    std::vector<std::pair<PolygonId, PointId>> dropped;
    for (std::size_t place : places) SweepPolygon(place, dropped);
    return dropped;
}

// The highest byte comes first: 0x41424344 gives "ABCD". The text is always four characters long,
// zero bytes included.
std::string TagText(TagType tag) {
    return {char(tag >> 24), char((tag >> 16) & 0xFF), char((tag >> 8) & 0xFF), char(tag & 0xFF)};
}

// Without a precision, to_chars writes the shortest digits that read back as the same double,
// whatever the locale: 0.1 stays "0.1". It adds no terminating zero, so the length comes from the
// returned end.
std::string ExactNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatPosition(const Vec3& p) {
    return "(" + ExactNumber(p.x) + ", " + ExactNumber(p.y) + ", " + ExactNumber(p.z) + ")";
}

}  // namespace modeler
