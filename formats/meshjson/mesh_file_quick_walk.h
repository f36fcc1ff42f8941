// The quick reader's walk, built once for each kind of processor it runs on: included by
// mesh_file_quick.cpp (every x86-64, and every other processor) and mesh_file_quick_avx2.cpp
// (compiled for AVX2), each with OSTROD_QUICK_WALK naming a namespace of its own, so that the two
// builds of the same code never meet. No include guard: each unit includes it once.
//
// simdjson's on-demand parser walks the text once; each value is checked as it is reached and
// goes into the mesh at once, with no document in between. It takes every valid mesh file, in any
// order of its members and with any escapes; it gives up at every problem, for the other reader to
// word.
#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/meshjson/mesh_file.h"
#include "standins/mesh/mesh.h"

#if !defined(OSTROD_QUICK_WALK)
#error "OSTROD_QUICK_WALK names the namespace of this build of the walk"
#endif

namespace meshjson {

using modeler::Mesh;
using modeler::Tags;

// The tags of the polygon being read. Its code is in mesh_file_quick.cpp alone, so that the walk's
// builds share the one copy of the code that the map needs.
class QuickTags {
public:
    QuickTags();
    ~QuickTags();
    QuickTags(const QuickTags&) = delete;
    QuickTags& operator=(const QuickTags&) = delete;
    void Clear();
    bool Add(TagType tag, std::string_view text);  // false: the polygon has that tag already
    void MoveOnto(Mesh& mesh, std::size_t place);  // onto the polygon at that place

private:
    Tags tags_;
};

// The weight maps being read, each checked as it comes (WeightMapCheck). Its code is in
// mesh_file_quick.cpp alone, as QuickTags' is.
class QuickWeightMaps {
public:
    explicit QuickWeightMaps(std::size_t points);
    ~QuickWeightMaps();
    QuickWeightMaps(const QuickWeightMaps&) = delete;
    QuickWeightMaps& operator=(const QuickWeightMaps&) = delete;
    void Begin();                                                      // a map begins
    bool Name(std::string_view name);                                  // false: refused
    bool Entry(std::uint64_t point, double weight, const Mesh& mesh);  // false: refused
    void MoveOnto(Mesh& mesh);                                         // the map read, as the mesh's next

private:
    WeightMapCheck check_;
    modeler::WeightMap map_;
};
}  // namespace meshjson

namespace meshjson::OSTROD_QUICK_WALK {
namespace {

namespace od = simdjson::ondemand;

// The fewest bytes of text a point, a polygon and a point use can take: "[0,0,0]," and
// {"type":"BONE","points":[]}, and "0,".
constexpr std::size_t kLeastPointBytes = 8;
constexpr std::size_t kLeastPolygonBytes = 27;
constexpr std::size_t kLeastUseBytes = 2;

// A field's key, its escapes decoded; false for one with a control character written as it is,
// which JSON does not allow. A key without escapes is read where it is written.
bool FieldKey(od::field& field, std::string_view& key) {
    const char* const start = field.key().raw();
    bool escaped = false;
    const char* end = start;
    for (; *end != '"'; ++end) {
        if (static_cast<unsigned char>(*end) < 0x20) return false;
        if (*end == '\\') {
            escaped = true;
            ++end;  // the escaped character, which may be a quote
        }
    }
    if (!escaped) {
        key = std::string_view(start, std::size_t(end - start));
        return true;
    }
    return !field.unescaped_key().get(key);
}

// The member of the table whose key is written at `raw` as it is, without escapes: each key is
// compared as the constant it is, and its closing quote. The text past the key may be read: the
// document follows it, and then simdjson's padding.
template <const auto& kMembers, std::size_t... I>
simdjson_really_inline auto MemberWrittenAt(const char* raw, std::index_sequence<I...>) {
    const std::remove_reference_t<decltype(kMembers[0])>* found = nullptr;
    (void)((std::memcmp(raw, kMembers[I].key.data(), kMembers[I].key.size()) == 0 && raw[kMembers[I].key.size()] == '"'
                ? (found = &kMembers[I], true)
                : false) ||
           ...);
    return found;
}

// The member of the table a field's key names; false for a key that names none.
template <const auto& kMembers, typename Attribute>
simdjson_really_inline bool MemberOf(simdjson::simdjson_result<od::field> result, od::field& field,
                                     const Member<Attribute>*& member) {
    if (std::move(result).get(field)) return false;
    member = MemberWrittenAt<kMembers>(field.key().raw(), std::make_index_sequence<std::size(kMembers)>());
    if (member != nullptr) return true;
    // Written with escapes, or no member's.
    std::string_view key;
    if (!FieldKey(field, key)) return false;
    member = MemberNamed<kMembers>(key);
    return member != nullptr;
}

// Each field of the object as one of the table's members: a key that names none, a member written
// twice and a required member missing give up, as does `read(attribute, value)` answering false.
// `seen` says which members the object has, a bit each (BitOf).
template <const auto& kMembers, typename Read>
simdjson_really_inline bool ReadMembers(od::object object, unsigned& seen, Read&& read) {
    for (auto entry : object) {
        od::field field;
        const std::remove_reference_t<decltype(kMembers[0])>* member = nullptr;
        if (!MemberOf<kMembers>(std::move(entry), field, member) || (seen & BitOf(member->attribute)) != 0)
            return false;
        seen |= BitOf(member->attribute);
        if (!read(member->attribute, field.value())) return false;
    }
    return (seen & RequiredOf(kMembers)) == RequiredOf(kMembers);
}

// The most significant digits simdjson reads a number's digits of in one word, as it does all
// numbers of at most this many.
constexpr std::size_t kWordDigits = 19;

// Whether simdjson 3.0.1 misreads the number: a fraction "0.ddd" (or "-0.ddd") with more than 19
// digits after its leading zeros, whose digits its on-demand reading counts from the zeros on and
// so takes as fitting in one word where they do not. Shorter texts cannot be such a number.
bool SimdjsonMisreads(std::string_view token) {
    std::size_t at = token[0] == '-' ? 1 : 0;
    if (token.size() < at + 2 || token[at] != '0' || token[at + 1] != '.') return false;
    for (at += 2; at < token.size() && token[at] == '0'; ++at) {}
    std::size_t digits = 0;
    for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at) ++digits;
    return digits > kWordDigits;
}
// The same, of every number, first by the length of its text alone: no shorter text is one.
simdjson_really_inline bool MayBeMisread(std::string_view token) {
    return token.size() > kWordDigits + 2 && SimdjsonMisreads(token);
}

// A number, read as its text reads (NumberOfText): by simdjson, which also checks that the value
// is a number, and where simdjson misreads it, from the text by the one rule. Infinite: false.
simdjson_really_inline bool ReadNumber(simdjson::simdjson_result<od::value>& element, double& number) {
    if (element.get_double().get(number)) return false;
    if (MayBeMisread(element.value_unsafe().raw_json_token())) {
        const std::optional<double> exact = NumberOfText(element.value_unsafe().raw_json_token());
        if (!exact) return false;
        number = *exact;
    }
    return std::isfinite(number);
}

// A string value's text, its escapes decoded. A control character written as it is, which JSON
// does not allow, gives up.
bool ReadText(od::value value, std::string_view& text) {
    const std::string_view token = value.raw_json_token();
    if (token.empty() || token[0] != '"') return false;
    for (std::size_t at = 1; at < token.size() && token[at] != '"'; ++at) {
        if (static_cast<unsigned char>(token[at]) < 0x20) return false;
        if (token[at] == '\\') ++at;
    }
    return !value.get_string().get(text);
}

// A polygon's type: four printable characters, read where they are written unless the text has
// an escape.
bool ReadType(od::value value, std::string_view& type) {
    const std::string_view token = value.raw_json_token();
    if (token.size() > kCodeLength + 1 && token[0] == '"' && token[kCodeLength + 1] == '"') {
        type = token.substr(1, kCodeLength);
        if (std::find(type.begin(), type.end(), '\\') == type.end())
            return IsCode(type) && !value.get_raw_json_string().error();
    }
    return !value.get_string().get(type) && IsCode(type);
}

class Reader {
public:
    explicit Reader(const MeshLimits& limits) : limits_(limits) {}

    // Everything it calls is built into it, simdjson's code and ours: the walk is one function, and
    // no piece of it is left in a copy that other units may define too.
    [[gnu::flatten]] std::optional<Mesh> Read(std::string_view text, std::size_t readable) {
        od::document document;
        if (parser_.iterate(text.data(), text.size(), text.size() + readable).get(document)) return std::nullopt;
        // Room for as many points, polygons and point uses as the text could hold at most (up to
        // the most a mesh has, and four point uses a polygon), so that no list is copied as it
        // grows: room is address space, and only what is filled is memory. Where the system has
        // not that much to give, the lists grow as they fill.
        try {
            mesh_.MakeRoom(std::min(text.size() / kLeastPointBytes, kMaxMeshElements),
                           std::min(text.size() / kLeastPolygonBytes, kMaxMeshElements),
                           std::min(text.size() / kLeastUseBytes, 4 * kMaxMeshElements));
        } catch (const std::bad_alloc&) {}
        od::object root;
        if (document.get_object().get(root)) return std::nullopt;
        // What names the points by index is read once they are: a member before the points is passed
        // over, and read on a second walk of the object.
        unsigned seen = 0;
        unsigned later = 0;
        const bool read = ReadMembers<kMeshMembers>(root, seen, [&](MeshAttribute attribute, od::value value) {
            if ((seen & BitOf(MeshAttribute::Points)) == 0) {
                later |= BitOf(attribute);
                return true;
            }
            return ReadMember(attribute, value);
        });
        if (!read) return std::nullopt;
        // Nothing but white space may follow the object: where anything does, the document still
        // has a place to stand at.
        const char* trailing = nullptr;
        if (!document.current_location().get(trailing)) return std::nullopt;
        if (later != 0) {
            document.rewind();
            if (document.get_object().get(root)) return std::nullopt;
            for (auto entry : root) {
                od::field field;
                const Member<MeshAttribute>* member = nullptr;
                if (!MemberOf<kMeshMembers>(std::move(entry), field, member)) return std::nullopt;
                if ((later & BitOf(member->attribute)) != 0 && !ReadMember(member->attribute, field.value()))
                    return std::nullopt;
            }
        }
        return std::move(mesh_);
    }

private:
    bool ReadMember(MeshAttribute attribute, od::value value) {
        switch (attribute) {
            case MeshAttribute::Points: return ReadPoints(value);
            case MeshAttribute::Polygons: return ReadPolygons(value);
            case MeshAttribute::WeightMaps: return ReadWeightMaps(value);
        }
        return false;
    }

    bool ReadPoints(od::value value) {
        od::array list;
        if (value.get_array().get(list)) return false;
        for (auto element : list) {
            od::array xyz;
            if (element.get_array().get(xyz)) return false;
            double coordinates[3];
            std::size_t count = 0;
            for (auto coordinate : xyz) {
                if (count == 3 || !ReadNumber(coordinate, coordinates[count])) return false;
                ++count;
            }
            if (count != 3 || mesh_.Points().size() == limits_.points) return false;
            mesh_.AddPoint(Vec3{coordinates[0], coordinates[1], coordinates[2]});
        }
        return true;
    }

    bool ReadPolygons(od::value value) {
        od::array list;
        if (value.get_array().get(list)) return false;
        for (auto element : list) {
            od::object polygon;
            if (element.get_object().get(polygon) || mesh_.Polygons().size() == limits_.polygons) return false;
            if (!ReadPolygon(polygon)) return false;
        }
        return true;
    }

    bool ReadPolygon(od::object polygon) {
        std::string_view type;
        unsigned seen = 0;
        tags_.Clear();
        const bool read = ReadMembers<kPolygonMembers>(polygon, seen, [&](PolygonAttribute attribute, od::value value) {
            switch (attribute) {
                case PolygonAttribute::Type: return ReadType(value, type);
                case PolygonAttribute::Points: return ReadPointIndices(value);
                case PolygonAttribute::TagTexts: return ReadTags(value, tags_);
            }
            return false;
        });
        if (!read) return false;
        const PolygonId id =
            mesh_.AddPolygonOfPlaces(CodeOf(type), std::span<const std::uint32_t>(corners_, cornerCount_));
        if ((seen & BitOf(PolygonAttribute::TagTexts)) != 0) tags_.MoveOnto(mesh_, mesh_.PlaceOf(id));
        return true;
    }

    bool ReadPointIndices(od::value value) {
        od::array list;
        if (value.get_array().get(list)) return false;
        cornerCount_ = 0;
        const std::size_t points = mesh_.Points().size();
        for (auto element : list) {
            std::uint64_t index;
            if (element.get_uint64().get(index) || index >= points || cornerCount_ == kMaxPolygonPoints) return false;
            corners_[cornerCount_++] = std::uint32_t(index);
        }
        return true;
    }

    static bool ReadTags(od::value value, QuickTags& tags) {
        od::object object;
        if (value.get_object().get(object)) return false;
        for (auto member : object) {
            od::field field;
            std::string_view key, text;
            if (std::move(member).get(field) || !FieldKey(field, key) || !IsCode(key)) return false;
            const TagType code = CodeOf(key);  // before the text is decoded where the key may be
            if (!ReadText(field.value(), text) || !IsText(text) || !tags.Add(code, text)) return false;
        }
        return true;
    }

    bool ReadWeightMaps(od::value value) {
        od::array list;
        if (value.get_array().get(list)) return false;
        QuickWeightMaps maps(mesh_.Points().size());
        for (auto element : list) {
            od::object object;
            if (element.get_object().get(object) || mesh_.WeightMaps().size() == limits_.weightMaps) return false;
            if (!ReadWeightMap(object, maps)) return false;
        }
        return true;
    }

    bool ReadWeightMap(od::object object, QuickWeightMaps& maps) {
        unsigned seen = 0;
        maps.Begin();
        const bool read =
            ReadMembers<kWeightMapMembers>(object, seen, [&](WeightMapAttribute attribute, od::value value) {
                std::string_view name;
                switch (attribute) {
                    case WeightMapAttribute::Name: return ReadText(value, name) && maps.Name(name);
                    case WeightMapAttribute::Weights: return ReadWeights(value, maps);
                }
                return false;
            });
        if (!read) return false;
        maps.MoveOnto(mesh_);
        return true;
    }

    bool ReadWeights(od::value value, QuickWeightMaps& maps) {
        od::array list;
        if (value.get_array().get(list)) return false;
        for (auto element : list) {
            od::array entry;
            if (element.get_array().get(entry) || weights_ == limits_.weights) return false;
            std::uint64_t index = 0;
            double weight = 0;
            std::size_t count = 0;
            for (auto part : entry) {
                const bool taken = count == 0 ? !part.get_uint64().get(index) : count == 1 && ReadNumber(part, weight);
                if (!taken) return false;
                ++count;
            }
            if (count != 2 || !maps.Entry(index, weight, mesh_)) return false;
            ++weights_;
        }
        return true;
    }

    MeshLimits limits_;
    od::parser parser_;
    Mesh mesh_;
    std::uint32_t corners_[kMaxPolygonPoints];  // the places of the points of the polygon being read
    std::size_t cornerCount_ = 0;
    std::size_t weights_ = 0;  // of every map read
    QuickTags tags_;           // its tags
};

}  // namespace

// `text` is followed by at least simdjson's padding of readable bytes.
std::optional<Mesh> Read(std::string_view text, std::size_t readable, const MeshLimits& limits) {
    return Reader(limits).Read(text, readable);
}

}  // namespace meshjson::OSTROD_QUICK_WALK
