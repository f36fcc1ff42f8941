// The mesh's attributes, each described once: the name a mesh file gives it, whether a file must
// have it, how many of it a mesh holds at most, and the rules its values keep.
//
// The readers of a mesh file, its writer and the writer's size estimate, and the import's answer
// each go through the members below in their order, with a switch that names every one, so that a
// member added here is refused by the compiler wherever it is not yet read or written. The
// README's description of the mesh file has a row for each member, in this order, which a test
// holds it to (tests/formats/meshjson/mesh_attributes_test.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "plugin/abi/mesh_edit.h"

namespace meshjson {

// The members of a mesh, in the order a file and the import's answer hold them: the points first,
// since what follows names them by index.
enum class MeshAttribute { Points, Polygons, WeightMaps };
// The members of a polygon.
enum class PolygonAttribute { Type, Points, TagTexts };
// The members of a weight map.
enum class WeightMapAttribute { Name, Weights };

template <typename Attribute>
struct Member {
    Attribute attribute;
    std::string_view key;  // in a mesh file
    bool required;         // a file without it is refused; without an optional one, it is empty
};

inline constexpr Member<MeshAttribute> kMeshMembers[] = {
    {MeshAttribute::Points, "points", true},
    {MeshAttribute::Polygons, "polygons", true},
    {MeshAttribute::WeightMaps, "weightMaps", false},  // written only when the mesh has maps
};
inline constexpr Member<PolygonAttribute> kPolygonMembers[] = {
    {PolygonAttribute::Type, "type", true},
    {PolygonAttribute::Points, "points", true},
    {PolygonAttribute::TagTexts, "tags", false},  // written only when the polygon has tags
};
inline constexpr Member<WeightMapAttribute> kWeightMapMembers[] = {
    {WeightMapAttribute::Name, "name", true},
    {WeightMapAttribute::Weights, "weights", true},
};

// The member of that key; null when there is none.
template <typename Attribute, std::size_t Count>
constexpr const Member<Attribute>* MemberNamed(const Member<Attribute> (&members)[Count], std::string_view key) {
    for (const Member<Attribute>& member : members)
        if (member.key == key) return &member;
    return nullptr;
}

// The same for a table known where it is compiled, for a reader that looks up a key for every
// value: each key is compared as the constant it is.
template <const auto& kMembers, std::size_t... I>
constexpr auto MemberNamedIn(std::string_view key, std::index_sequence<I...>) {
    const std::remove_reference_t<decltype(kMembers[0])>* found = nullptr;
    (void)((kMembers[I].key == key ? (found = &kMembers[I], true) : false) || ...);
    return found;
}
template <const auto& kMembers>
constexpr auto MemberNamed(std::string_view key) {
    return MemberNamedIn<kMembers>(key, std::make_index_sequence<std::size(kMembers)>());
}

// The attributes a set of them holds, a bit each; those a file must have.
template <typename Attribute>
constexpr unsigned BitOf(Attribute attribute) {
    return 1u << unsigned(attribute);
}
template <typename Attribute, std::size_t Count>
constexpr unsigned RequiredOf(const Member<Attribute> (&members)[Count]) {
    unsigned required = 0;
    for (const Member<Attribute>& member : members)
        if (member.required) required |= BitOf(member.attribute);
    return required;
}

// A member's key.
template <typename Attribute, std::size_t Count>
constexpr std::string_view KeyOf(const Member<Attribute> (&members)[Count], Attribute attribute) {
    for (const Member<Attribute>& member : members)
        if (member.attribute == attribute) return member.key;
    return {};
}

// The tables list each attribute once, in the order of its enumeration.
template <typename Attribute, std::size_t Count>
constexpr bool InOrder(const Member<Attribute> (&members)[Count]) {
    for (std::size_t i = 0; i < Count; ++i)
        if (members[i].attribute != Attribute(i)) return false;
    return true;
}
static_assert(InOrder(kMeshMembers) && InOrder(kPolygonMembers) && InOrder(kWeightMapMembers));

// How many a mesh holds at most. Points and polygons each: 4,000,000. The weight maps: one for
// each polygon at most; their entries, all maps together, four for each point.
constexpr std::size_t kMaxMeshElements = 4'000'000;
constexpr std::size_t kMaxPolygonPoints = 1023;
constexpr std::size_t kMaxWeightMaps = kMaxMeshElements;
constexpr std::size_t kMaxWeights = 4 * kMaxMeshElements;
constexpr std::size_t kMaxWeightMapName = 1023;  // bytes

// The counts a reader holds a mesh to: the limits above, or, for a test of a limit, smaller ones.
struct MeshLimits {
    std::size_t points = kMaxMeshElements;
    std::size_t polygons = kMaxMeshElements;
    std::size_t weightMaps = kMaxWeightMaps;
    std::size_t weights = kMaxWeights;  // all maps together

    std::size_t Most(MeshAttribute attribute) const {
        switch (attribute) {
            case MeshAttribute::Points: return points;
            case MeshAttribute::Polygons: return polygons;
            case MeshAttribute::WeightMaps: return weightMaps;
        }
        return 0;
    }
};

// What a count of a member is said as, in a problem: "more than 4000000 points".
constexpr std::string_view CountedAs(MeshAttribute attribute) {
    switch (attribute) {
        case MeshAttribute::Points: return "points";
        case MeshAttribute::Polygons: return "polygons";
        case MeshAttribute::WeightMaps: return "weight maps";
    }
    return {};
}

// A polygon's type and a tag's key are codes: four characters from space to tilde, the first in
// the most significant byte.
constexpr std::size_t kCodeLength = 4;
constexpr bool IsCodeCharacter(unsigned char c) { return c >= 0x20 && c <= 0x7E; }
constexpr bool IsCode(std::string_view text) {
    if (text.size() != kCodeLength) return false;
    for (const char c : text)
        if (!IsCodeCharacter(static_cast<unsigned char>(c))) return false;
    return true;
}
constexpr bool IsCode(TagType code) {
    for (int shift = 0; shift < 32; shift += 8)
        if (!IsCodeCharacter(static_cast<unsigned char>((code >> shift) & 0xFFu))) return false;
    return true;
}
// The code of a text that IsCode takes.
constexpr TagType CodeOf(std::string_view text) { return TagMake(text[0], text[1], text[2], text[3]); }

// A tag's text and a weight map's name hold any bytes but NUL, which the host's texts end at.
constexpr bool IsText(std::string_view text) { return text.find('\0') == std::string_view::npos; }

// A number is read exactly, as std::from_chars reads its text; where from_chars finds it out of
// range, a text too small for a double is zero of its sign, and one too large no number (nullopt).
// `text` is a JSON number, and nothing else.
std::optional<double> NumberOfText(std::string_view text);
// A whole number read as from_chars reads its digits: correctly rounded, by the one rule on every
// processor.
double NumberOfWhole(std::uint64_t whole);
double NumberOfWhole(std::int64_t whole);

// A weight is a finite number, not below 0.
constexpr bool IsWeight(double weight) { return weight >= 0 && weight <= 1.7976931348623157e308; }

// The checks that a mesh's weight maps are held to as they are read, map by map and entry by
// entry, worded alike for every reader: a name of 1 to kMaxWeightMapName bytes without NUL that
// no map before has; each entry a point of the mesh, named once in its map, with a weight.
// Answers the problem, when there is one.
class WeightMapCheck {
public:
    explicit WeightMapCheck(std::size_t points) : points_(points) {}
    // The next map begins: its name and its entries follow, in any order.
    void Begin() {
        ++map_;
        name_.clear();
    }
    std::optional<std::string> Name(std::string_view name);
    std::optional<std::string> Entry(std::uint64_t point, double weight) {
        if (point < points_ && (point >= named_.size() || named_[point] != map_) && IsWeight(weight)) {
            Note(point);
            return std::nullopt;
        }
        return EntryProblem(point, weight);
    }

private:
    void Note(std::uint64_t point) {
        if (named_.size() <= point) named_.resize(points_, 0);
        named_[point] = map_;
    }
    std::optional<std::string> EntryProblem(std::uint64_t point, double weight) const;

    std::size_t points_;
    std::unordered_set<std::string> names_;
    std::string name_;                  // of the map being read
    std::uint32_t map_ = 0;             // its number, counted from 1
    std::vector<std::uint32_t> named_;  // per point: the number of the last map that named it
};

}  // namespace meshjson
