#include "formats/import/mesh_wire.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "base/memory/fresh_memory.h"
#include "formats/meshjson/mesh_file.h"

namespace importer {
namespace {

constexpr std::string_view kMagic = "OSTRODM1";
constexpr std::uint8_t kRefusal = 0;
constexpr std::uint8_t kModel = 1;
constexpr std::size_t kPointBytes = 3 * sizeof(double);
constexpr std::size_t kLeastPolygonBytes = 3 * sizeof(std::uint32_t);
constexpr std::size_t kLeastTagBytes = 2 * sizeof(std::uint32_t);
constexpr std::size_t kLeastTextBytes = sizeof(std::uint32_t);
constexpr std::size_t kLeastWeightMapBytes = kLeastTextBytes + sizeof(std::uint32_t);
constexpr std::size_t kWeightBytes = sizeof(std::uint32_t) + sizeof(double);
// What a streamed answer is read into, a piece at a time: room for the longest item (a text).
constexpr std::size_t kReadBufferBytes = kWireReadBytes;
static_assert(kReadBufferBytes >= kLeastTextBytes + kMaxWireText);
// Points and polygons' corners taken into the mesh at a time, from scratch on the stack.
constexpr std::size_t kPointBatch = 1024;
constexpr std::size_t kPlacesBatch = 4096;
static_assert(kPlacesBatch >= meshjson::kMaxPolygonPoints);

static_assert(sizeof(Vec3) == kPointBytes, "points cross as one block of doubles");

// The bytes of an answer, held whole or read from a source as they are needed, with where the
// reading stands in the answer as a whole.
class Reader {
public:
    explicit Reader(std::string_view bytes)
        : length_(bytes.size()), start_(bytes.data()), at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    // Read into `buffer` (kReadBufferBytes), or a buffer of its own.
    Reader(WireSource& source, std::uint64_t length, char* buffer)
        : source_(&source),
          length_(length),
          own_(buffer ? nullptr : new char[kReadBufferBytes]),
          buffer_(buffer ? buffer : own_.get()) {
        start_ = at_ = end_ = buffer_;
    }

    [[noreturn]] void Fail(const std::string& message) const { FailAt(At(), message); }
    [[noreturn]] void FailAt(std::uint64_t at, const std::string& message) const {
        throw problems::ProblemError("at byte " + std::to_string(at) + ": " + message);
    }
    std::uint64_t At() const { return passed_ + std::uint64_t(at_ - start_); }
    std::uint64_t Left() const { return length_ - At(); }
    // Makes the next `size` bytes readable at Here(), at most the buffer's size of them.
    void Need(std::size_t size) {
        if (std::size_t(end_ - at_) >= size) return;
        if (Left() < size) Fail("the answer ends early");
        Refill(size);
    }
    const char* Here() const { return at_; }
    std::size_t Held() const { return std::size_t(end_ - at_); }  // readable at Here() without a refill
    void Skip(std::size_t size) { at_ += size; }

    void Take(void* into, std::size_t size) {
        Need(size);
        if (size == 0) return;  // an empty list has no memory to copy into
        std::memcpy(into, at_, size);
        at_ += size;
    }
    std::uint8_t U8() { return Value<std::uint8_t>(); }
    std::uint32_t U32() { return Value<std::uint32_t>(); }
    // A count of items each at least least bytes long, refused when the bytes left cannot hold them
    // beside `before` bytes that come ahead of them.
    std::uint32_t Count(std::size_t limit, std::size_t least, const char* what, std::uint64_t before = 0) {
        const std::uint32_t count = U32();
        if (count > limit) Fail(std::string("more than ") + std::to_string(limit) + " " + what);
        if (std::uint64_t(count) * least + before > Left())
            Fail("too few bytes left for " + std::to_string(count) + " " + what);
        return count;
    }
    std::string Text() {
        const std::uint32_t size = Count(kMaxWireText, 1, "bytes of a text");
        Need(size);
        std::string text(at_, size);
        at_ += size;
        if (text.find('\0') != std::string::npos) Fail("a text holds a NUL");
        return text;
    }
    TagType Code(const char* what) {
        const std::uint32_t code = U32();
        for (int shift = 0; shift < 32; shift += 8) {
            const unsigned c = (code >> shift) & 0xFFu;
            if (c < 0x20 || c > 0x7E) Fail(std::string(what) + " is not four printable characters");
        }
        return code;
    }
    void End() const {
        if (Left() != 0) Fail("bytes follow the answer");
    }

private:
    template <typename T>
    T Value() {
        T value;
        Take(&value, sizeof value);
        return value;
    }

    // What is left in the buffer moves to its start, and the source fills the rest as far as the
    // answer goes: no byte past the answer's length is read.
    void Refill(std::size_t size) {
        if (source_ == nullptr) Fail("the answer ends early");
        const std::size_t kept = std::size_t(end_ - at_);
        passed_ += std::uint64_t(at_ - start_);
        std::memmove(buffer_, at_, kept);
        start_ = at_ = buffer_;
        end_ = at_ + kept;
        while (std::size_t(end_ - at_) < size) {
            const std::uint64_t unread = Left() - std::uint64_t(end_ - at_);
            const std::size_t room = std::size_t(buffer_ + kReadBufferBytes - end_);
            char* into = buffer_ + (end_ - buffer_);
            const std::size_t got = source_->Give(into, std::size_t(std::min<std::uint64_t>(room, unread)));
            if (got == 0) Fail("the answer ends early");
            end_ += got;
        }
    }

    WireSource* source_ = nullptr;
    std::uint64_t length_;
    std::unique_ptr<char[]> own_;
    char* buffer_ = nullptr;
    std::uint64_t passed_ = 0;  // bytes of the answer before start_
    const char* start_;
    const char* at_;
    const char* end_;
};

// The answer is taken straight into the host's mesh, checked as it goes: nothing is built twice.
// A point that is not finite is refused where it ends. The points the buffer holds are taken
// a batch at a time.
void ReadPoints(Reader& in, std::uint32_t count, modeler::Mesh& mesh) {
    Vec3 batch[kPointBatch];
    for (std::uint32_t p = 0; p < count;) {
        if (in.Held() < kPointBytes) in.Need(kPointBytes);
        const std::size_t size = std::min({std::size_t(count - p), in.Held() / kPointBytes, kPointBatch});
        std::memcpy(batch, in.Here(), size * kPointBytes);
        for (std::size_t b = 0; b < size; ++b) {
            const Vec3& point = batch[b];
            if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
                mesh.AddPoints(std::span<const Vec3>(batch, b));
                in.Skip((b + 1) * kPointBytes);
                in.FailAt(in.At(), "a coordinate is not a finite number");
            }
        }
        mesh.AddPoints(std::span<const Vec3>(batch, size));
        in.Skip(size * kPointBytes);
        p += std::uint32_t(size);
    }
}

// `places`: scratch for the polygon's point indices, kept from one polygon to the next. The
// corners, whose bytes the count has already been checked against, are read where they lie.
// Answers its type.
TagType ReadPolygon(Reader& in, modeler::Mesh& mesh, std::vector<std::uint32_t>& places) {
    const TagType type = in.Code("a polygon type");
    const std::uint32_t corners = in.Count(meshjson::kMaxPolygonPoints, sizeof(std::uint32_t), "corners");
    const std::size_t points = mesh.Points().size();
    places.resize(corners);
    in.Need(corners * sizeof(std::uint32_t));
    if (corners > 0) std::memcpy(places.data(), in.Here(), corners * sizeof(std::uint32_t));
    for (std::uint32_t c = 0; c < corners; ++c)
        if (places[c] >= points)
            in.FailAt(in.At() + (c + 1) * sizeof(std::uint32_t),
                      "point index " + std::to_string(places[c]) + " is out of range");
    in.Skip(corners * sizeof(std::uint32_t));
    const PolygonId id = mesh.AddPolygonOfPlaces(type, std::span<const std::uint32_t>(places));
    const std::uint32_t tagCount = in.Count(kMaxWireTags, kLeastTagBytes, "tags");
    if (tagCount == 0) return type;
    const std::size_t place = mesh.PlaceOf(id);
    TagType previous = 0;
    for (std::uint32_t t = 0; t < tagCount; ++t) {
        const TagType code = in.Code("a tag code");
        if (t > 0 && code <= previous) in.Fail("tags are not in code order");
        mesh.SetPolygonTag(place, code, in.Text());
        previous = code;
    }
    return type;
}

// Polygons as most are: of the type of the one before, with no tags, of the corner count of the
// first of them, their bytes all in the buffer and their corners all in range. As many of them
// as come one after another, up to `most`, are taken in one step, having passed every check
// ReadPolygon makes; answers how many. The first that is not such a polygon is left unread.
std::size_t ReadPlainPolygons(Reader& in, modeler::Mesh& mesh, TagType type, std::size_t most) {
    std::uint32_t head[2];
    if (in.Held() < sizeof head) return 0;
    std::memcpy(head, in.Here(), sizeof head);
    const std::uint32_t corners = head[1];
    if (head[0] != type || corners > meshjson::kMaxPolygonPoints) return 0;
    const std::size_t bytes = (3 + std::size_t(corners)) * sizeof(std::uint32_t);
    const std::size_t polygons = std::min({most, in.Held() / bytes, corners == 0 ? most : kPlacesBatch / corners});
    std::uint32_t places[kPlacesBatch];
    const std::size_t points = mesh.Points().size();
    const char* at = in.Here();
    std::uint32_t* into = places;
    std::size_t taken = 0;
    for (; taken < polygons; ++taken, at += bytes, into += corners) {
        std::uint32_t polygon[2], tags;
        std::memcpy(polygon, at, sizeof polygon);
        std::memcpy(&tags, at + sizeof polygon + corners * sizeof(std::uint32_t), sizeof tags);
        if (polygon[0] != type || polygon[1] != corners || tags != 0) break;
        bool inRange = true;
        for (std::uint32_t c = 0; c < corners; ++c) {
            std::memcpy(into + c, at + sizeof polygon + c * sizeof(std::uint32_t), sizeof(std::uint32_t));
            inRange &= into[c] < points;
        }
        if (!inRange) break;
    }
    mesh.AddPolygonsOfPlaces(type, corners, taken, places);
    in.Skip(taken * bytes);
    return taken;
}

void ReadPolygons(Reader& in, std::uint32_t count, modeler::Mesh& mesh) {
    std::vector<std::uint32_t> places;
    TagType type = 0;  // of the polygon before, checked
    for (std::uint32_t p = 0; p < count;) {
        if (p > 0) {
            const std::size_t taken = ReadPlainPolygons(in, mesh, type, count - p);
            p += std::uint32_t(taken);
            if (taken > 0) continue;
        }
        type = ReadPolygon(in, mesh, places);
        ++p;
    }
}

// The lists' room now that is not the room they had: where a list grew.
std::vector<std::span<std::byte>> Grown(const std::vector<std::span<std::byte>>& had,
                                        const std::vector<std::span<std::byte>>& now) {
    std::vector<std::span<std::byte>> grown;
    for (std::size_t list = 0; list < now.size(); ++list)
        if (list >= had.size() || now[list].data() != had[list].data() || now[list].size() != had[list].size())
            grown.push_back(now[list]);
    return grown;
}

// The weight maps, `weights` entries in all, each checked as a mesh file's readers check it.
void ReadWeightMaps(Reader& in, std::uint32_t count, std::uint32_t weights, modeler::Mesh& mesh) {
    meshjson::WeightMapCheck check(mesh.Points().size());
    const auto checked = [&](std::uint64_t at, const std::optional<std::string>& problem) {
        if (problem) in.FailAt(at, *problem);
    };
    std::uint32_t left = weights;
    for (std::uint32_t m = 0; m < count; ++m) {
        modeler::WeightMap map;
        check.Begin();
        map.name = in.Text();
        checked(in.At(), check.Name(map.name));
        const std::uint32_t entries = in.U32();
        if (entries > left) in.Fail("a weight map has more entries than the answer counts");
        if (std::uint64_t(entries) * kWeightBytes > in.Left())
            in.Fail("too few bytes left for " + std::to_string(entries) + " weights");
        left -= entries;
        map.weights.reserve(entries);
        const std::vector<modeler::Point>& points = mesh.Points();
        for (std::uint32_t e = 0; e < entries; ++e) {
            std::uint32_t point;
            double weight;
            in.Take(&point, sizeof point);
            in.Take(&weight, sizeof weight);
            checked(in.At(), check.Entry(point, weight));
            map.weights.push_back(modeler::Weight{points[point].id, weight});
        }
        mesh.AddWeightMap(std::move(map));
    }
    if (left != 0) in.Fail("the weight maps have " + std::to_string(left) + " entries fewer than the answer counts");
}

ImportedModel ReadModel(Reader& in, WireRoomAhead* ahead) {
    ImportedModel model;
    if (ahead != nullptr) model.mesh = std::move(ahead->mesh);
    const std::uint32_t notices = in.Count(kMaxWireNotices, kLeastTextBytes, "notices");
    for (std::uint32_t n = 0; n < notices; ++n) model.notices.push_back(in.Text());
    const std::uint32_t files = in.Count(kMaxWireFiles, kLeastTextBytes, "files read");
    for (std::uint32_t f = 0; f < files; ++f) model.filesRead.push_back(in.Text());
    // The counts, each refused where the bytes left cannot hold as many beside the counts that
    // follow it and what comes before its own items.
    std::uint32_t points = 0, polygons = 0, maps = 0, weights = 0;
    for (const auto& member : meshjson::kMeshMembers) {
        switch (member.attribute) {
            case meshjson::MeshAttribute::Points:
                points = in.Count(meshjson::kMaxMeshElements, kPointBytes, "points", 3 * sizeof(std::uint32_t));
                break;
            case meshjson::MeshAttribute::Polygons:
                polygons = in.Count(meshjson::kMaxMeshElements, kLeastPolygonBytes, "polygons",
                                    2 * sizeof(std::uint32_t) + std::uint64_t(points) * kPointBytes);
                break;
            case meshjson::MeshAttribute::WeightMaps: {
                const std::uint64_t before =
                    std::uint64_t(points) * kPointBytes + std::uint64_t(polygons) * kLeastPolygonBytes;
                maps = in.Count(meshjson::kMaxWeightMaps, kLeastWeightMapBytes, "weight maps",
                                sizeof(std::uint32_t) + before);
                weights = in.Count(meshjson::kMaxWeights, kWeightBytes, "weights",
                                   before + std::uint64_t(maps) * kLeastWeightMapBytes);
                break;
            }
        }
    }
    // Room made ahead, and being made present, is left to its thread; what grew is made present here.
    MeshRoomReadier readier;
    const std::vector<std::span<std::byte>> made = model.mesh.Room();
    model.mesh.MakeRoom(points, polygons, std::size_t(polygons) * 3);
    readier.Ready(Grown(made, model.mesh.Room()));
    for (const auto& member : meshjson::kMeshMembers) {
        switch (member.attribute) {
            case meshjson::MeshAttribute::Points: ReadPoints(in, points, model.mesh); break;
            case meshjson::MeshAttribute::Polygons: ReadPolygons(in, polygons, model.mesh); break;
            case meshjson::MeshAttribute::WeightMaps: ReadWeightMaps(in, maps, weights, model.mesh); break;
        }
    }
    return model;
}

WireAnswer Decode(Reader& in, WireRoomAhead* ahead = nullptr) {
    char magic[kMagic.size()];
    in.Take(magic, sizeof magic);
    if (std::string_view(magic, sizeof magic) != kMagic) in.Fail("not an import answer");
    const std::uint8_t kind = in.U8();
    if (kind != kRefusal && kind != kModel) in.Fail("unknown kind of answer " + std::to_string(kind));
    WireAnswer answer =
        kind == kModel ? WireAnswer{ReadModel(in, ahead)} : WireAnswer{problems::LocatedProblem{{}, 0, in.Text()}};
    in.End();
    return answer;
}

}  // namespace

std::uint64_t WireModelLength(const WireModelShape& shape) {
    std::uint64_t length = kMagic.size() + 1 + 2 * sizeof(std::uint32_t);
    for (const std::string& notice : shape.notices) length += kLeastTextBytes + notice.size();
    for (const std::string& file : shape.filesRead) length += kLeastTextBytes + file.size();
    for (const auto& member : meshjson::kMeshMembers) {
        switch (member.attribute) {
            case meshjson::MeshAttribute::Points:
                length += sizeof(std::uint32_t) + std::uint64_t(shape.points) * kPointBytes;
                break;
            case meshjson::MeshAttribute::Polygons:
                length += sizeof(std::uint32_t) + std::uint64_t(shape.polygons) * kLeastPolygonBytes +
                          std::uint64_t(shape.corners) * sizeof(std::uint32_t) +
                          std::uint64_t(shape.tags) * kLeastTagBytes + shape.tagBytes;
                break;
            case meshjson::MeshAttribute::WeightMaps:
                length += 2 * sizeof(std::uint32_t) + std::uint64_t(shape.weightMaps) * kLeastWeightMapBytes +
                          shape.weightMapBytes + std::uint64_t(shape.weights) * kWeightBytes;
                break;
        }
    }
    return length;
}

WireModelWriter::WireModelWriter(const WireModelShape& shape, WireSink& sink) : sink_(sink), buffer_(kBufferBytes) {
    Bytes(kMagic.data(), kMagic.size());
    const std::uint8_t kind = kModel;
    Bytes(&kind, sizeof kind);
    U32(static_cast<std::uint32_t>(shape.notices.size()));
    for (const std::string& notice : shape.notices) Text(notice);
    U32(static_cast<std::uint32_t>(shape.filesRead.size()));
    for (const std::string& file : shape.filesRead) Text(file);
    for (const auto& member : meshjson::kMeshMembers) {
        switch (member.attribute) {
            case meshjson::MeshAttribute::Points: U32(static_cast<std::uint32_t>(shape.points)); break;
            case meshjson::MeshAttribute::Polygons: U32(static_cast<std::uint32_t>(shape.polygons)); break;
            case meshjson::MeshAttribute::WeightMaps:
                U32(static_cast<std::uint32_t>(shape.weightMaps));
                U32(static_cast<std::uint32_t>(shape.weights));
                break;
        }
    }
}

void WireModelWriter::Polygon(TagType type, const std::uint32_t* corners, std::uint32_t count,
                              const std::pair<TagType, std::string>* tags, std::uint32_t tagCount) {
    U32(type);
    U32(count);
    Bytes(corners, count * sizeof(std::uint32_t));
    U32(tagCount);
    for (std::uint32_t t = 0; t < tagCount; ++t) {
        U32(tags[t].first);
        Text(tags[t].second);
    }
}

void WireBytes::Take(std::string_view bytes) { bytes_.append(bytes); }

void WireModelWriter::WeightMap(std::string_view name, std::uint32_t entries) {
    Text(name);
    U32(entries);
}

void WireModelWriter::Finish() { Flush(); }

void WireModelWriter::Bytes(const void* bytes, std::size_t size) {
    const char* from = static_cast<const char*>(bytes);
    while (size > 0) {
        if (used_ == kBufferBytes) Flush();
        const std::size_t piece = std::min(size, kBufferBytes - used_);
        Put(from, piece);
        from += piece;
        size -= piece;
    }
}

void WireModelWriter::Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    Bytes(text.data(), text.size());
}

void WireModelWriter::Flush() {
    if (used_ > 0) sink_.Take(std::string_view(buffer_.data(), used_));
    used_ = 0;
}

std::string EncodeRefusal(const std::string& message) {
    const std::string text = message.substr(0, std::min(message.find('\0'), kMaxWireText));
    std::string out(kMagic);
    out.push_back(char(kRefusal));
    const std::uint32_t size = static_cast<std::uint32_t>(text.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    return out + text;
}

WireAnswer DecodeAnswer(std::string_view bytes) {
    Reader in(bytes);
    return Decode(in);
}

WireAnswer DecodeAnswer(WireSource& source, std::uint64_t length, WireRoomAhead* ahead) {
    Reader in(source, length, ahead != nullptr ? ahead->reading.get() : nullptr);
    return Decode(in, ahead);
}

void MeshRoomReadier::Ready(std::vector<std::span<std::byte>> room) {
    if (room.empty()) return;
    threads_.emplace_back([room = std::move(room)] {
        for (const std::span<std::byte> bytes : room) memory::MakePresent(bytes.data(), bytes.size());
    });
}

WireRoomAhead::WireRoomAhead() : reading(new char[kWireReadBytes]) {}

void WireRoomAhead::Make(const WireRoom& room) {
    const std::vector<std::span<std::byte>> made = mesh.Room();
    mesh.MakeRoom(room.points, room.polygons, room.polygons * 3);
    std::vector<std::span<std::byte>> grown = Grown(made, mesh.Room());
    if (!readingReadied) grown.emplace_back(reinterpret_cast<std::byte*>(reading.get()), kWireReadBytes);
    readingReadied = true;
    readier.Ready(std::move(grown));
}

std::string EncodeRoom(const WireRoom& room) {
    const std::uint32_t counts[] = {std::uint32_t(std::min(room.points, meshjson::kMaxMeshElements)),
                                    std::uint32_t(std::min(room.polygons, meshjson::kMaxMeshElements))};
    return std::string(reinterpret_cast<const char*>(counts), sizeof counts);
}

std::optional<WireRoom> DecodeRoom(std::string_view note) {
    std::uint32_t counts[2];
    if (note.size() != sizeof counts) return std::nullopt;
    std::memcpy(counts, note.data(), sizeof counts);
    if (counts[0] > meshjson::kMaxMeshElements || counts[1] > meshjson::kMaxMeshElements) return std::nullopt;
    return WireRoom{counts[0], counts[1]};
}

}  // namespace importer
