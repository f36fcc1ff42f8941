// The import's answer as it crosses from the child process to the host program: the mesh, or a
// refusal with its message, in a compact binary form. It is written in one pass as the mesh is
// made, a piece at a time, its length known before its first byte; what comes back is the host's
// mesh, made straight from the bytes as they arrive.
//
// The reader takes the bytes as outside input. It checks every count against the bytes that are
// left before it allocates, and every value against what a mesh file may hold (indices in range,
// finite coordinates, four printable characters per code, tags in code order, texts without NUL,
// weight maps as a mesh file's readers check them), so a child that went wrong can make the host
// refuse the file but never read out of bounds or hold a mesh it could not write. An answer it
// accepts is the one form that writes it back.
//
// Layout, integers little-endian as the machine has them (both ends are this program), the mesh's
// members in their order (formats/meshjson/mesh_attributes.h):
//   "OSTRODM1", then u8 0 and a text (the refusal), or u8 1 and:
//   u32 notice count, the notices; u32 count of the files read, their names;
//   the counts: u32 points, u32 polygons, u32 weight maps, u32 weights of all maps together;
//   per point three f64;
//   per polygon: u32 type, u32 corner count, u32 point index per corner,
//   u32 tag count, per tag u32 code and a text;
//   per weight map: its name (a text), u32 entry count, per entry u32 point index and f64 weight.
//   A text is a u32 byte count and the bytes.
// Every count comes before the points, so that the reader makes the whole mesh's room at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/import/imported_model.h"

namespace importer {

constexpr std::size_t kMaxWireText = 1 << 16;
constexpr std::size_t kMaxWireNotices = 16;
constexpr std::size_t kMaxWireFiles = 4096;
constexpr std::size_t kMaxWireTags = 16;  // per polygon

// The model, or the problem the child met, placed in no file: a value, since no exception crosses
// from one process to the other.
using WireAnswer = std::variant<ImportedModel, problems::LocatedProblem>;

std::string EncodeRefusal(const std::string& message);

// Where an answer's bytes go as they are written: a piece at a time, in order.
class WireSink {
public:
    virtual void Take(std::string_view bytes) = 0;

protected:
    ~WireSink() = default;
};

// An answer's bytes held whole, for an answer read in the process that writes it.
class WireBytes final : public WireSink {
public:
    explicit WireBytes(std::uint64_t length) { bytes_.reserve(std::size_t(length)); }
    void Take(std::string_view bytes) override;
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// What a model's answer holds before its points, and how much follows: enough to know the
// answer's length before its first byte is written.
struct WireModelShape {
    std::vector<std::string> notices;
    std::vector<std::string> filesRead;
    std::size_t points = 0;
    std::size_t polygons = 0;
    std::size_t corners = 0;   // of every polygon
    std::size_t tags = 0;      // of every polygon
    std::size_t tagBytes = 0;  // of their texts
    std::size_t weightMaps = 0;
    std::size_t weights = 0;         // of every map
    std::size_t weightMapBytes = 0;  // of their names
};
std::uint64_t WireModelLength(const WireModelShape& shape);

// Writes a model's answer in order, into the sink a buffer at a time: the shape's head when made,
// then every point, every polygon, every weight map with its entries, as many as the shape says;
// Finish hands on the rest.
class WireModelWriter {
public:
    WireModelWriter(const WireModelShape& shape, WireSink& sink);
    void Point(const Vec3& position) {
        if (kBufferBytes - used_ < sizeof position) Flush();
        std::memcpy(buffer_.data() + used_, &position, sizeof position);
        used_ += sizeof position;
    }
    // A polygon without tags of that many corners, all but its corners written: answers where the
    // corners go, `count` point indices of four bytes each, set with SetCorner.
    char* PolygonCorners(TagType type, std::uint32_t count) {
        const std::size_t bytes = (3 + std::size_t(count)) * sizeof(std::uint32_t);
        if (kBufferBytes - used_ < bytes) Flush();
        char* const at = buffer_.data() + used_;
        const std::uint32_t head[] = {type, count}, noTags = 0;
        std::memcpy(at, head, sizeof head);
        std::memcpy(at + sizeof head + count * sizeof(std::uint32_t), &noTags, sizeof noTags);
        used_ += bytes;
        return at + sizeof head;
    }
    static void SetCorner(char* corners, std::uint32_t c, std::uint32_t point) {
        std::memcpy(corners + c * sizeof point, &point, sizeof point);
    }
    void Polygon(TagType type, const std::uint32_t* corners, std::uint32_t count) {
        char* const at = PolygonCorners(type, count);
        for (std::uint32_t c = 0; c < count; ++c) SetCorner(at, c, corners[c]);
    }
    // Tags in code order.
    void Polygon(TagType type, const std::uint32_t* corners, std::uint32_t count,
                 const std::pair<TagType, std::string>* tags, std::uint32_t tagCount);
    // A weight map whose `entries` entries follow, each given with Weight.
    void WeightMap(std::string_view name, std::uint32_t entries);
    void Weight(std::uint32_t point, double weight) {
        if (kBufferBytes - used_ < sizeof point + sizeof weight) Flush();
        Put(&point, sizeof point);
        Put(&weight, sizeof weight);
    }
    void Finish();

private:
    static constexpr std::size_t kBufferBytes = std::size_t(1) << 18;
    void Put(const void* bytes, std::size_t size) {  // within the room made
        if (size == 0) return;
        std::memcpy(buffer_.data() + used_, bytes, size);
        used_ += size;
    }
    void Bytes(const void* bytes, std::size_t size);
    void U32(std::uint32_t value) { Bytes(&value, sizeof value); }
    void Text(std::string_view text);
    void Flush();

    WireSink& sink_;
    std::size_t used_ = 0;
    std::vector<char> buffer_;
};

// Throws problems::ProblemError, placed in no file, saying what is wrong with bytes that are no
// answer ("at byte N: ...").
WireAnswer DecodeAnswer(std::string_view bytes);

// Where an answer's bytes come from as they arrive: up to `most` of them into `into`, how many;
// 0 when there are no more. What stops the bytes coming (a child that died) throws its own.
class WireSource {
public:
    virtual std::size_t Give(char* into, std::size_t most) = 0;

protected:
    ~WireSource() = default;
};

// The room a model's answer is likely to take, sent ahead of the answer while the child still
// works, so that the caller makes it and has it made present before the answer comes. It is
// advice only: an answer that needs more grows the mesh's lists as it is read.
struct WireRoom {
    std::size_t points = 0;
    std::size_t polygons = 0;
};
std::string EncodeRoom(const WireRoom& room);  // each count at most a mesh's
// The room a note asks for; none when the note is no room (not two counts, or a count past a
// mesh's), and then nothing is made ahead.
std::optional<WireRoom> DecodeRoom(std::string_view note);

// Room made for a mesh about to be filled, and its memory made present on a thread of its own
// while the mesh is filled or the answer is still to come: the system hands over fresh pages
// there, in large steps, rather than one page at a time in the way of the reading. Where the
// system cannot, the pages come as they are written. Making a page present leaves what it holds
// as it is, so the thread touches nothing the reading sees, even where a list outgrew its room.
class MeshRoomReadier {
public:
    void Ready(std::vector<std::span<std::byte>> room);  // a mesh's, or some of it

private:
    std::vector<std::jthread> threads_;  // joined when it goes, however the reading ended
};

// What an answer is read through, a piece at a time: room for the longest item (a text).
constexpr std::size_t kWireReadBytes = std::size_t(1) << 18;

// The mesh an answer is read into, its room made ahead of the answer, and the buffer the answer is
// read through, allocated when this is made and its pages made present with the first room: a
// large block allocated while pages are being made present would wait for the process's map of
// its memory. Kept (for its threads) until the reading has ended.
struct WireRoomAhead {
    WireRoomAhead();
    void Make(const WireRoom& room);  // room for at least that many, made present where it grew
    modeler::Mesh mesh;
    std::unique_ptr<char[]> reading;
    bool readingReadied = false;
    MeshRoomReadier readier;
};

// The same from an answer of `length` bytes, read from the source as they come and checked alike;
// a model is read into the room made ahead, when there is one.
WireAnswer DecodeAnswer(WireSource& source, std::uint64_t length, WireRoomAhead* ahead = nullptr);

}  // namespace importer
