#include "platform/importer/mesh_wire.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/modeler/mesh_file.h"

namespace importer {
namespace {

constexpr std::string_view kMagic = "OSTRODM1";
constexpr std::uint8_t kRefusal = 0;
constexpr std::uint8_t kModel = 1;
constexpr std::size_t kPointBytes = 3 * sizeof(double);
constexpr std::size_t kLeastPolygonBytes = 3 * sizeof(std::uint32_t);
constexpr std::size_t kLeastTagBytes = 2 * sizeof(std::uint32_t);
constexpr std::size_t kLeastTextBytes = sizeof(std::uint32_t);

class Writer {
public:
    void Bytes(const void* data, std::size_t size) { out_.append(static_cast<const char*>(data), size); }
    void U8(std::uint8_t value) { Bytes(&value, sizeof value); }
    void U32(std::uint32_t value) { Bytes(&value, sizeof value); }
    void F64(double value) { Bytes(&value, sizeof value); }
    void Text(const std::string& text) {
        U32(static_cast<std::uint32_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

struct Malformed {
    std::string message;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    [[noreturn]] void Fail(const std::string& message) const {
        throw Malformed{"at byte " + std::to_string(at_) + ": " + message};
    }
    void Take(void* into, std::size_t size) {
        if (bytes_.size() - at_ < size) Fail("the answer ends early");
        std::memcpy(into, bytes_.data() + at_, size);
        at_ += size;
    }
    std::uint8_t U8() { return Value<std::uint8_t>(); }
    std::uint32_t U32() { return Value<std::uint32_t>(); }
    double F64() { return Value<double>(); }
    // A count of items each at least least bytes long, refused when the bytes left cannot hold them.
    std::uint32_t Count(std::size_t limit, std::size_t least, const char* what) {
        const std::uint32_t count = U32();
        if (count > limit) Fail(std::string("more than ") + std::to_string(limit) + " " + what);
        if (std::uint64_t(count) * least > bytes_.size() - at_)
            Fail("too few bytes left for " + std::to_string(count) + " " + what);
        return count;
    }
    std::string Text() {
        const std::uint32_t size = Count(kMaxWireText, 1, "bytes of a text");
        std::string text(bytes_.substr(at_, size));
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
        if (at_ != bytes_.size()) Fail("bytes follow the answer");
    }

private:
    template <typename T>
    T Value() {
        T value;
        Take(&value, sizeof value);
        return value;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

void WritePolygon(Writer& out, const modeler::Polygon& polygon,
                  const std::unordered_map<PointId, std::uint32_t>& index) {
    out.U32(polygon.type);
    out.U32(static_cast<std::uint32_t>(polygon.points.size()));
    for (const PointId point : polygon.points) out.U32(index.at(point));
    out.U32(static_cast<std::uint32_t>(polygon.tags.size()));
    for (const auto& [code, text] : polygon.tags) {
        out.U32(code);
        out.Text(text);
    }
}

Vec3 ReadPoint(Reader& in) {
    const double x = in.F64(), y = in.F64(), z = in.F64();
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) in.Fail("a coordinate is not a finite number");
    return Vec3{x, y, z};
}

void ReadPolygon(Reader& in, modeler::Mesh& mesh) {
    const TagType type = in.Code("a polygon type");
    const std::uint32_t corners = in.Count(modeler::kMaxPolygonPoints, sizeof(std::uint32_t), "corners");
    std::vector<PointId> points(corners);
    for (PointId& point : points) {
        const std::uint32_t index = in.U32();
        if (index >= mesh.Points().size()) in.Fail("point index " + std::to_string(index) + " is out of range");
        point = mesh.Points()[index].id;
    }
    const std::uint32_t tagCount = in.Count(kMaxWireTags, kLeastTagBytes, "tags");
    std::map<TagType, std::string> tags;
    for (std::uint32_t t = 0; t < tagCount; ++t) {
        const TagType code = in.Code("a tag code");
        if (!tags.empty() && code <= tags.rbegin()->first) in.Fail("tags are not in code order");
        tags.emplace_hint(tags.end(), code, in.Text());
    }
    mesh.AddPolygon(type, std::move(points), std::move(tags));
}

ImportedModel ReadModel(Reader& in) {
    ImportedModel model;
    const std::uint32_t notices = in.Count(kMaxWireNotices, kLeastTextBytes, "notices");
    for (std::uint32_t n = 0; n < notices; ++n) model.notices.push_back(in.Text());
    const std::uint32_t points = in.Count(modeler::kMaxMeshElements, kPointBytes, "points");
    for (std::uint32_t p = 0; p < points; ++p) model.mesh.AddPoint(ReadPoint(in));
    const std::uint32_t polygons = in.Count(modeler::kMaxMeshElements, kLeastPolygonBytes, "polygons");
    for (std::uint32_t p = 0; p < polygons; ++p) ReadPolygon(in, model.mesh);
    return model;
}

}  // namespace

std::string EncodeAnswer(const ImportedModel& model) {
    Writer out;
    out.Bytes(kMagic.data(), kMagic.size());
    out.U8(kModel);
    out.U32(static_cast<std::uint32_t>(model.notices.size()));
    for (const std::string& notice : model.notices) out.Text(notice);
    const std::vector<modeler::Point>& points = model.mesh.Points();
    std::unordered_map<PointId, std::uint32_t> index;
    index.reserve(points.size());
    out.U32(static_cast<std::uint32_t>(points.size()));
    for (const modeler::Point& point : points) {
        index.emplace(point.id, static_cast<std::uint32_t>(index.size()));
        out.F64(point.position.x);
        out.F64(point.position.y);
        out.F64(point.position.z);
    }
    out.U32(static_cast<std::uint32_t>(model.mesh.Polygons().size()));
    for (const modeler::Polygon& polygon : model.mesh.Polygons()) WritePolygon(out, polygon, index);
    return out.Take();
}

std::string EncodeRefusal(const std::string& message) {
    Writer out;
    out.Bytes(kMagic.data(), kMagic.size());
    out.U8(kRefusal);
    out.Text(message.substr(0, std::min(message.find('\0'), kMaxWireText)));
    return out.Take();
}

std::variant<WireAnswer, DecodeError> DecodeAnswer(std::string_view bytes) {
    try {
        Reader in(bytes);
        char magic[kMagic.size()];
        in.Take(magic, sizeof magic);
        if (std::string_view(magic, sizeof magic) != kMagic) in.Fail("not an import answer");
        const std::uint8_t kind = in.U8();
        if (kind != kRefusal && kind != kModel) in.Fail("unknown kind of answer " + std::to_string(kind));
        WireAnswer answer = kind == kModel ? WireAnswer{ReadModel(in)} : WireAnswer{WireRefusal{in.Text()}};
        in.End();
        return answer;
    } catch (const Malformed& malformed) {
        return DecodeError{malformed.message};
    }
}

}  // namespace importer
