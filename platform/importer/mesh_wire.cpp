/*
 * Packs an imported mesh or a refusal into one string of bytes, and unpacks such a string into the
 * host's mesh or a located problem. Both kinds begin with the magic and a kind byte; a model goes
 * on with notices, files read, points and polygons, each list led by its count. Numbers are copied
 * in the machine's own byte order, so both ends must share it. The reader keeps one position that
 * only moves forward, so it has to take the fields in exactly the order the encoder writes them,
 * and it reports a mismatch with its byte offset.
 */
#include "platform/importer/mesh_wire.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/modeler/mesh_file.h"

namespace importer {
namespace {

constexpr std::string_view kMagic = "OSTRODM1";
constexpr std::uint8_t kRefusal = 0;
constexpr std::uint8_t kModel = 1;
constexpr std::size_t kPointBytes = 3 * sizeof(double);
// Type, corner count and tag count: the 12 bytes a polygon takes even with no corners and no tags.
constexpr std::size_t kLeastPolygonBytes = 3 * sizeof(std::uint32_t);
// The code and the length of its text, which may be empty.
constexpr std::size_t kLeastTagBytes = 2 * sizeof(std::uint32_t);
constexpr std::size_t kLeastTextBytes = sizeof(std::uint32_t);

class Writer {
public:
    void Bytes(const void* data, std::size_t size) {
        // An empty list may give a null pointer, which is not passed on.
        if (size > 0) out_.append(static_cast<const char*>(data), size);
    }
    void U8(std::uint8_t value) { Bytes(&value, sizeof value); }
    void U32(std::uint32_t value) { Bytes(&value, sizeof value); }
    void Text(const std::string& text) {
        U32(static_cast<std::uint32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    void Reserve(std::size_t size) { out_.reserve(size); }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    [[noreturn]] void Fail(const std::string& message) const { FailAt(at_, message); }
    [[noreturn]] void FailAt(std::size_t at, const std::string& message) const {
        throw files::ProblemError("at byte " + std::to_string(at) + ": " + message);
    }
    std::size_t At() const { return at_; }
    void Take(void* into, std::size_t size) {
        // The position never passes the end, so this subtraction cannot wrap, whereas adding size
        // to the position could.
        if (bytes_.size() - at_ < size) Fail("the answer ends early");
        if (size == 0) return;  // an empty list has no memory to copy into
        std::memcpy(into, bytes_.data() + at_, size);
        at_ += size;
    }
    std::uint8_t U8() { return Value<std::uint8_t>(); }
    std::uint32_t U32() { return Value<std::uint32_t>(); }
    // A count of items each at least least bytes long, refused when the bytes left cannot hold them.
    std::uint32_t Count(std::size_t limit, std::size_t least, const char* what) {
        const std::uint32_t count = U32();
        if (count > limit) Fail(std::string("more than ") + std::to_string(limit) + " " + what);
        // The product is taken in 64 bits so that it cannot wrap. A count of 1000 points needs
        // 24000 bytes still to come; with fewer it is refused here, before a caller makes room for
        // that many.
        if (std::uint64_t(count) * least > bytes_.size() - at_)
            Fail("too few bytes left for " + std::to_string(count) + " " + what);
        return count;
    }
    std::string Text() {
        const std::uint32_t size = Count(kMaxWireText, 1, "bytes of a text");
        // Count has already made sure that this many bytes are left, so the text is never cut
        // short.
        std::string text(bytes_.substr(at_, size));
        at_ += size;
        if (text.find('\0') != std::string::npos) Fail("a text holds a NUL");
        return text;
    }
    TagType Code(const char* what) {
        const std::uint32_t code = U32();
        // Looks at one byte at a time, lowest first: 0x46414345 passes as 0x45, 0x43, 0x41 and
        // 0x46, while a code of 0 fails on its first byte.
        for (int shift = 0; shift < 32; shift += 8) {
            const unsigned c = (code >> shift) & 0xFFu;
            if (c < 0x20 || c > 0x7E) Fail(std::string(what) + " is not four printable characters");
        }
        return code;
    }
    void End() const {
        if (at_ != bytes_.size()) Fail("bytes follow the answer");
    }

private:
    template <typename T>
    T Value() {
        T value;
        // Copied into a local value, since a number may start at any byte, such as after a text of
        // odd length.
        Take(&value, sizeof value);
        return value;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The encoder writes the point list as raw memory and ReadPoints copies each point back the same
// way, so padding or another member in Vec3 would change the format.
static_assert(sizeof(Vec3) == kPointBytes, "points cross as one block of doubles");

// The answer is taken straight into the host's mesh, checked as it goes: nothing is built twice.
// A point that is not finite is refused where it ends.
void ReadPoints(Reader& in, std::uint32_t count, modeler::Mesh& mesh) {
    for (std::uint32_t p = 0; p < count; ++p) {
        Vec3 point;
        in.Take(&point, kPointBytes);
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
            in.FailAt(in.At(), "a coordinate is not a finite number");
        mesh.AddPoint(point);
    }
}

// `ids`: scratch for the polygon's points, kept from one polygon to the next.
void ReadPolygon(Reader& in, modeler::Mesh& mesh, std::vector<PointId>& ids) {
    const TagType type = in.Code("a polygon type");
    const std::uint32_t corners = in.Count(modeler::kMaxPolygonPoints, sizeof(std::uint32_t), "corners");
    const std::vector<modeler::Point>& points = mesh.Points();
    ids.resize(corners);
    for (std::uint32_t c = 0; c < corners; ++c) {
        const std::uint32_t index = in.U32();
        // Only points already read can be named, which is why the points come before the polygons.
        if (index >= points.size()) in.Fail("point index " + std::to_string(index) + " is out of range");
        // The wire holds positions in the point list, while the mesh takes ids.
        ids[c] = points[index].id;
    }
    // The polygon is added before its tags are read, because SetPolygonTag needs its place in the
    // mesh.
    const std::size_t place = mesh.PlaceOf(mesh.AddPolygon(type, std::span<const PointId>(ids)));
    const std::uint32_t tagCount = in.Count(kMaxWireTags, kLeastTagBytes, "tags");
    TagType previous = 0;
    for (std::uint32_t t = 0; t < tagCount; ++t) {
        const TagType code = in.Code("a tag code");
        // Each code must be greater than the one before, so a repeated code is refused along with
        // a wrong order. The first has nothing to compare with.
        if (t > 0 && code <= previous) in.Fail("tags are not in code order");
        mesh.SetPolygonTag(place, code, in.Text());
        previous = code;
    }
}

ImportedModel ReadModel(Reader& in) {
    ImportedModel model;
    const std::uint32_t notices = in.Count(kMaxWireNotices, kLeastTextBytes, "notices");
    for (std::uint32_t n = 0; n < notices; ++n) model.notices.push_back(in.Text());
    const std::uint32_t files = in.Count(kMaxWireFiles, kLeastTextBytes, "files read");
    for (std::uint32_t f = 0; f < files; ++f) model.filesRead.push_back(in.Text());
    const std::uint32_t points = in.Count(modeler::kMaxMeshElements, kPointBytes, "points");
    // The polygons' count comes after the points; each has at least its three words.
    model.mesh.MakeRoom(points, 0, 0);
    ReadPoints(in, points, model.mesh);
    const std::uint32_t polygons = in.Count(modeler::kMaxMeshElements, kLeastPolygonBytes, "polygons");
    model.mesh.MakeRoom(0, polygons, std::size_t(polygons) * 3);
    // Shared by all the polygons, so its memory is reused instead of allocated for each one.
    std::vector<PointId> ids;
    for (std::uint32_t p = 0; p < polygons; ++p) ReadPolygon(in, model.mesh, ids);
    return model;
}

std::size_t EncodedSize(const MeshDraft& draft) {
    // Must follow the layout EncodeAnswer writes; a wrong sum costs only a reallocation or spare
    // room. The fixed part is 8 + 1 + 16 = 25 bytes, so one untagged triangle with its three
    // points takes 25 + 72 + 12 + 12 = 121.
    std::size_t size = kMagic.size() + 1 + 4 * sizeof(std::uint32_t) + draft.points.size() * kPointBytes +
                       draft.polygons.size() * kLeastPolygonBytes + draft.corners.size() * sizeof(std::uint32_t);
    for (const std::string& notice : draft.notices) size += kLeastTextBytes + notice.size();
    for (const std::string& file : draft.filesRead) size += kLeastTextBytes + file.size();
    for (const auto& tag : draft.tags) size += kLeastTagBytes + tag.second.size();
    return size;
}

}  // namespace

std::string EncodeAnswer(const MeshDraft& draft) {
    Writer out;
    out.Reserve(EncodedSize(draft));
    out.Bytes(kMagic.data(), kMagic.size());
    out.U8(kModel);
    out.U32(static_cast<std::uint32_t>(draft.notices.size()));
    for (const std::string& notice : draft.notices) out.Text(notice);
    out.U32(static_cast<std::uint32_t>(draft.filesRead.size()));
    for (const std::string& file : draft.filesRead) out.Text(file);
    out.U32(static_cast<std::uint32_t>(draft.points.size()));
    out.Bytes(draft.points.data(), draft.points.size() * kPointBytes);
    out.U32(static_cast<std::uint32_t>(draft.polygons.size()));
    for (const DraftPolygon& polygon : draft.polygons) {
        out.U32(polygon.type);
        out.U32(polygon.cornerCount);
        // The polygon's own stretch of the shared corner list, copied in one piece.
        out.Bytes(draft.corners.data() + polygon.firstCorner, polygon.cornerCount * sizeof(std::uint32_t));
        out.U32(polygon.tagCount);
        // Tags go out in the draft's order and ReadPolygon refuses codes that do not ascend, so
        // the draft must hold them sorted.
        for (std::uint32_t t = 0; t < polygon.tagCount; ++t) {
            out.U32(draft.tags[polygon.firstTag + t].first);
            out.Text(draft.tags[polygon.firstTag + t].second);
        }
    }
    return out.Take();
}

std::string EncodeRefusal(const std::string& message) {
    Writer out;
    out.Bytes(kMagic.data(), kMagic.size());
    out.U8(kRefusal);
    // Cut at the first NUL and at the longest text allowed, since the reader refuses both. With no
    // NUL, find gives npos and the length limit decides; a shorter message goes out whole.
    out.Text(message.substr(0, std::min(message.find('\0'), kMaxWireText)));
    return out.Take();
}

WireAnswer DecodeAnswer(std::string_view bytes) {
    Reader in(bytes);
    char magic[kMagic.size()];
    // An answer shorter than the magic, an empty one included, is refused here at byte 0.
    in.Take(magic, sizeof magic);
    if (std::string_view(magic, sizeof magic) != kMagic) in.Fail("not an import answer");
    const std::uint8_t kind = in.U8();
    if (kind != kRefusal && kind != kModel) in.Fail("unknown kind of answer " + std::to_string(kind));
    WireAnswer answer =
        kind == kModel ? WireAnswer{ReadModel(in)} : WireAnswer{files::LocatedProblem{{}, 0, in.Text()}};
    // Bytes left over mean that the two sides disagree on the layout, so the answer is refused
    // even though everything before them could be read.
    in.End();
    return answer;
}

}  // namespace importer
