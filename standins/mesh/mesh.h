// The stand-in host's mesh: points and polygons in scan order, named by opaque ids.
//
// It is held in flat lists, so that a mesh of millions of polygons is made and read without an
// allocation per polygon: the points (each its id, position and use count) side by side; per
// polygon its type and where its point list is; every polygon's point list as it was added, end
// to end in one shared list; and the tags apart, for the few polygons that have any. A point list
// that is set later (an edit) lives apart from the shared list, which therefore never moves once
// the polygons are added: what the host hands out of it stays where it is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "plugin/abi/mesh_edit.h"

namespace modeler {

using Tags = std::map<TagType, std::string>;  // ordered by code, which is the letters' order

struct Point {
    PointId id = 0;
    Vec3 position{};
    int uses = 0;  // how often the polygons name the point, kept by the mesh
};

// A polygon's point list as the mesh holds it, read in place: valid until the mesh changes.
class PointList {
public:
    using value_type = PointId;
    using const_iterator = const PointId*;
    using iterator = const_iterator;

    PointList() = default;
    PointList(const PointId* data, std::size_t size) : data_(data), size_(size) {}

    const PointId* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const PointId* begin() const { return data_; }
    const PointId* end() const { return data_ + size_; }
    PointId operator[](std::size_t at) const { return data_[at]; }
    PointId at(std::size_t at) const;  // throws std::out_of_range past the end
    std::vector<PointId> ToVector() const { return {begin(), end()}; }
    operator std::span<const PointId>() const { return {data_, size_}; }

    friend bool operator==(const PointList& a, const PointList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const PointList& a, const std::vector<PointId>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    const PointId* data_ = nullptr;
    std::size_t size_ = 0;
};

// A polygon's tags as the mesh holds them, read in place.
const Tags& NoTags();
class TagList {
public:
    using const_iterator = Tags::const_iterator;
    using iterator = const_iterator;
    using value_type = Tags::value_type;

    TagList() : tags_(&NoTags()) {}
    explicit TagList(const Tags& tags) : tags_(&tags) {}

    const_iterator begin() const { return tags_->begin(); }
    const_iterator end() const { return tags_->end(); }
    const_iterator find(TagType tag) const { return tags_->find(tag); }
    const std::string& at(TagType tag) const { return tags_->at(tag); }
    bool contains(TagType tag) const { return tags_->contains(tag); }
    bool empty() const { return tags_->empty(); }
    std::size_t size() const { return tags_->size(); }
    const Tags& All() const { return *tags_; }
    friend bool operator==(const TagList& a, const Tags& b) { return *a.tags_ == b; }

private:
    const Tags* tags_;
};

// One polygon as the mesh hands it out: a view of its lists, valid until the mesh changes.
struct Polygon {
    PolygonId id = 0;
    TagType type = 0;
    PointList points;
    TagList tags;
};

class Mesh;

// A named weight map: how much each of some points is moved by one bone. Sparse: a point the map
// does not name has no weight in it. The entries keep the order they were given in.
struct Weight {
    PointId point = 0;
    double weight = 0;
    friend bool operator==(const Weight&, const Weight&) = default;
};
struct WeightMap {
    std::string name;
    std::vector<Weight> weights;
    friend bool operator==(const WeightMap&, const WeightMap&) = default;
};
// An entry taken out of a map with its point, and where it stood, so that it can be put back.
struct PlacedWeight {
    std::size_t map = 0;    // the map's place among the mesh's maps
    std::size_t place = 0;  // the entry's place in that map, before any entry was taken out
    Weight weight;
    friend bool operator==(const PlacedWeight&, const PlacedWeight&) = default;
};

// A point taken out of the scan order, and its place there before any point was taken out.
struct PlacedPoint {
    std::size_t place = 0;
    Point point;
};

// The polygons in scan order, each read as a Polygon.
class PolygonRange {
public:
    class Iterator {
    public:
        using value_type = Polygon;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const Mesh* mesh, std::size_t place);
        Polygon operator*() const;
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return place_ == other.place_; }

    private:
        const Mesh* mesh_ = nullptr;
        std::size_t place_ = 0;
        std::size_t tagged_ = 0;  // the first tagged polygon at or after place_
    };

    explicit PolygonRange(const Mesh& mesh) : mesh_(&mesh) {}
    Iterator begin() const;
    Iterator end() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    Polygon operator[](std::size_t place) const;
    Polygon at(std::size_t place) const;  // throws std::out_of_range past the end
    Polygon front() const { return (*this)[0]; }
    Polygon back() const { return (*this)[size() - 1]; }

private:
    const Mesh* mesh_;
};

// Where each point stands, by its id. An id is a serial times an odd factor, so the serial comes
// back by multiplying with the factor's inverse: the place is read from a table by serial,
// without hashing, and an id no serial made lands outside the table.
class SerialIndex {
public:
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);
    explicit SerialIndex(std::uint32_t factor);
    void Reserve(std::size_t serials) { at_.reserve(serials + 1); }
    std::span<std::byte> Room();  // beyond what it holds
    void Set(std::uint32_t id, std::size_t index);
    // The serials from `first` on, `count` of them, set to the places from `index` on.
    void SetSerials(std::uint32_t first, std::size_t index, std::size_t count);
    // The place; ~size_t(0) (Mesh::kNone) when not set.
    std::size_t Find(std::uint32_t id) const {
        const std::uint32_t serial = id * inverse_;
        if (serial >= at_.size() || at_[serial] == kNone) return ~std::size_t(0);
        return at_[serial];
    }

private:
    std::uint32_t inverse_;
    std::vector<std::uint32_t> at_;  // by serial
};

// Ids are the n-th serial times an odd constant: nonzero, unique while fewer than 2^32 are made,
// the same for the same file on every platform, and far from any index a caller might confuse
// them with. Points and polygons have sequences of their own; a polygon is never removed, so its
// serial is its place in the scan order, counted from 1.
class Mesh {
public:
    Mesh();
    // Made and given back in mesh.cpp, so that every unit shares the one copy of that code.
    Mesh(const Mesh& other);
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(const Mesh& other);
    Mesh& operator=(Mesh&& other) noexcept;
    ~Mesh();
    PointId AddPoint(const Vec3& position);
    PolygonId AddPolygon(TagType type, std::span<const PointId> points);
    PolygonId AddPolygon(TagType type, const std::vector<PointId>& points, Tags tags = {});
    // The same as AddPolygon with the ids of the points at these places of Points(), each within
    // it (the caller checks): a mesh made whole from indices (a mesh file, an import's answer)
    // finds each point where it lies, not by its id.
    PolygonId AddPolygonOfPlaces(TagType type, std::span<const std::uint32_t> places);
    // Many points at once, each as AddPoint adds it, in their order.
    void AddPoints(std::span<const Vec3> positions);
    // Many polygons at once, of one type and `corners` corners each, their places one polygon
    // after another (corners times polygons of them): each as AddPolygonOfPlaces adds it.
    void AddPolygonsOfPlaces(TagType type, std::uint32_t corners, std::size_t polygons, const std::uint32_t* places);
    // An id for a point made later (by an edit), taken from the point sequence now.
    PointId ReservePointId();
    void InsertPoint(PointId id, const Vec3& position);  // at the end of the scan order
    // Room for that many points, polygons and point uses in all, so that a mesh made whole at once
    // (an import) grows its lists once.
    void MakeRoom(std::size_t points, std::size_t polygons, std::size_t uses = 0);
    // The memory of the room there is beyond what the lists hold, as ranges of bytes, for a mesh
    // about to be filled to that room to have made present ahead of the filling. A list that grows
    // beyond its room leaves its range behind.
    std::vector<std::span<std::byte>> Room();

    const std::vector<Point>& Points() const { return points_; }
    PolygonRange Polygons() const { return PolygonRange(*this); }
    const Point* FindPoint(PointId id) const {
        const std::size_t at = pointIndex_.Find(id);
        return at == kNone ? nullptr : &points_[at];
    }
    Point* FindPoint(PointId id) { return const_cast<Point*>(std::as_const(*this).FindPoint(id)); }
    // The polygon's place in the scan order; kNone when the mesh has no such polygon.
    static constexpr std::size_t kNone = ~std::size_t(0);
    std::size_t PlaceOf(PolygonId id) const;
    std::optional<Polygon> FindPolygon(PolygonId id) const;
    // The id of the polygon at a place: its serial is its place, counted from 1.
    static constexpr std::uint32_t kPolygonIdFactor = 0x85EBCA77u;
    static PolygonId IdAt(std::size_t place) { return std::uint32_t(place + 1) * kPolygonIdFactor; }
    // The place IdAt made the id from, whatever mesh it names a polygon of; kNone for 0.
    static std::size_t PlaceOfId(PolygonId id);
    // The polygon at a place (less than Polygons().size()).
    Polygon PolygonAt(std::size_t place) const;
    PointList PointsOf(std::size_t place) const;
    const Tags& TagsOf(std::size_t place) const;

    // Sets the point list of the polygon at the place, apart from the shared list; the points'
    // uses follow only with RecountUses.
    void SetPolygonPoints(std::size_t place, std::span<const PointId> points);
    void SetPolygonTag(std::size_t place, TagType tag, std::string text);
    // Takes the tag off the polygon at the place; a polygon left with no tags is one without any.
    void RemovePolygonTag(std::size_t place, TagType tag);
    // After the list of the polygon at the place was set from before to what it holds now: the
    // points' uses follow.
    void RecountUses(std::size_t place, std::span<const PointId> before);
    // Takes the points out of the scan order at once, and their entries out of every weight map;
    // polygons keep naming them until SweepPolygons. Answers whether a polygon still named one of
    // them. The entries taken out go to `taken`, when given, in map order and entry order. Costs
    // the points removed and those after the first of them, and one pass over the maps' entries
    // when the mesh has maps.
    // The points themselves go to `points`, when given, in their order.
    bool RemovePoints(const std::unordered_set<PointId>& ids, std::vector<PlacedWeight>* taken = nullptr,
                      std::vector<PlacedPoint>* points = nullptr);
    // Puts points back where RemovePoints took them from, as it gave them: costs the points from
    // the first place on.
    void RestorePoints(std::span<const PlacedPoint> points);

    // The weight maps, in the order they were added. A map's name is unique in the mesh, and each
    // of its points is a point of the mesh, named once: the callers that add maps check both
    // (a mesh file's readers, the import).
    const std::vector<WeightMap>& WeightMaps() const { return weightMaps_; }
    // Answers the new map's place among the maps.
    std::size_t AddWeightMap(WeightMap map);
    // The map of that name; null when the mesh has none.
    const WeightMap* FindWeightMap(std::string_view name) const;
    // Puts entries back where RemovePoints took them from, in the order it gave them.
    void RestoreWeights(std::span<const PlacedWeight> taken);
    // Drops from every polygon the points the mesh no longer has; answers what was dropped as
    // (polygon, point) pairs.
    std::vector<std::pair<PolygonId, PointId>> SweepPolygons();
    // The same for those polygons only, in scan order: enough when no point that a polygon named
    // was removed since the last sweep.
    std::vector<std::pair<PolygonId, PointId>> SweepPolygons(const std::unordered_set<PolygonId>& only);

private:
    friend class PolygonRange;
    friend class PolygonRange::Iterator;
    // Where a polygon's point list is: `first` into the shared list, or, with kApart set in
    // `count`, the index of its own list.
    struct Slot {
        TagType type;
        std::uint32_t first;
        std::uint32_t count;
    };
    static constexpr std::uint32_t kApart = std::uint32_t(1) << 31;

    void CountUses(std::span<const PointId> points, int by);
    void SweepPolygon(std::size_t place, std::vector<std::pair<PolygonId, PointId>>& dropped);
    // The first tagged polygon at or after the place.
    std::size_t TaggedFrom(std::size_t place) const;
    PointList ListOf(const Slot& slot) const;

    std::vector<Point> points_;
    SerialIndex pointIndex_;
    std::uint32_t pointSerial_ = 0;
    std::vector<Slot> polygons_;
    std::vector<PointId> corners_;                        // the point lists as added, end to end
    std::vector<std::vector<PointId>> apart_;             // the point lists set later
    std::vector<std::pair<std::uint32_t, Tags>> tagged_;  // by place, in scan order
    // Each polygon's entry in tagged_, by place: the host reads two tags of every Ostrod whenever a
    // window builds its tree.
    static constexpr std::uint32_t kUntagged = ~std::uint32_t(0);
    std::vector<std::uint32_t> tagIndex_;
    void RenumberTagged(std::size_t from);  // tagged_ from that entry on moved
    std::vector<WeightMap> weightMaps_;
};

// The polygons' walk reads straight from the lists: it runs once per polygon in every pass.
inline PointList Mesh::ListOf(const Slot& slot) const {
    if (slot.count & kApart) {
        const std::vector<PointId>& list = apart_[slot.first];
        return PointList(list.data(), list.size());
    }
    return PointList(corners_.data() + slot.first, slot.count);
}

inline Polygon PolygonRange::Iterator::operator*() const {
    const Mesh::Slot& slot = mesh_->polygons_[place_];
    const bool tagged = tagged_ < mesh_->tagged_.size() && mesh_->tagged_[tagged_].first == place_;
    return Polygon{Mesh::IdAt(place_), slot.type, mesh_->ListOf(slot),
                   tagged ? TagList(mesh_->tagged_[tagged_].second) : TagList()};
}

inline PolygonRange::Iterator& PolygonRange::Iterator::operator++() {
    if (tagged_ < mesh_->tagged_.size() && mesh_->tagged_[tagged_].first == place_) ++tagged_;
    ++place_;
    return *this;
}

// The four letters of a code, first letter first.
std::string TagText(TagType tag);

// A number and a position as the host's messages and log write them: every number exactly, as the
// shortest text that reads back.
std::string ExactNumber(double value);
std::string FormatPosition(const Vec3& position);

}  // namespace modeler
