// The reader that finds and words every problem of a mesh file, in four passes: nesting depth on
// the raw text; a streaming pass for syntax, repeated keys and element counts, so a huge file is
// refused before it is held as a document; the document; then every value, each problem located
// on the line where the offending value starts. A file is read by the quick reader first
// (mesh_file_quick.h), and by this one only where that one gives up: for a problem, which is
// rare, the line is worked out from the offset once it is found.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "base/files/input_file.h"
#include "base/files/text_lines.h"
#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"
#include "formats/meshjson/json_locator.h"
#include "formats/meshjson/mesh_file.h"
#include "formats/meshjson/mesh_file_quick.h"

namespace meshjson {

using modeler::Point;
using modeler::Polygon;
using modeler::Tags;
using modeler::TagText;
namespace {

using nlohmann::json;
using text::QuotedText;

constexpr const char* kPointsKey = "points";
constexpr const char* kPolygonsKey = "polygons";
constexpr const char* kTypeKey = "type";
constexpr const char* kTagsKey = "tags";
constexpr std::size_t kCodeLength = 4;
constexpr std::size_t kPointCoordinates = 3;

// What the streaming pass found, at a place in the document before that place is a line of the
// text: the pass answers its parser with a yes or a no, and the problem is raised once it is over.
struct PathProblem {
    JsonPath path;
    std::string message;
};

// nlohmann's messages begin with "[json.exception.kind.N] " and, for syntax errors, a position
// of its own; the line comes from the byte offset instead.
std::string PlainMessage(std::string message) {
    if (const auto close = message.find("] "); message.starts_with("[json.exception") && close != std::string::npos)
        message.erase(0, close + 2);
    if (message.starts_with("parse error at line")) {
        if (const auto colon = message.find(": "); colon != std::string::npos) message.erase(0, colon + 2);
    }
    return message;
}

// The streaming pass: no document is built. Refuses a key written twice in one object (a document
// would keep only the last, silently) and counts the elements of the two top-level lists.
class StreamCheck : public nlohmann::json_sax<json> {
public:
    std::optional<std::size_t> syntaxOffset;
    std::string syntaxMessage;
    std::optional<PathProblem> tooMany;
    std::optional<PathProblem> repeated;  // at the object that has it
    std::string repeatedKey;

    bool null() override { return Element(); }
    bool boolean(bool) override { return Element(); }
    bool number_integer(number_integer_t) override { return Element(); }
    bool number_unsigned(number_unsigned_t) override { return Element(); }
    bool number_float(number_float_t, const string_t&) override { return Element(); }
    bool string(string_t&) override { return Element(); }
    bool binary(binary_t&) override { return Element(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& key) override {
        Frame& object = frames_.back();
        if (!object.keys.insert(key).second) {
            repeatedKey = key;
            repeated = PathProblem{PathTo(frames_.size()), "the key " + QuotedText(key) + " is written twice"};
            return false;
        }
        object.key = key;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
        // The position counts the bytes read, the offending one included.
        syntaxOffset = position > 0 ? position - 1 : 0;
        syntaxMessage = PlainMessage(error.what());
        return false;
    }

private:
    struct Frame {
        bool object = false;
        std::size_t index = 0;  // arrays: the next element's
        std::string key;        // objects: the member being read
        std::set<std::string> keys;
    };

    // The steps from the top to the container of depth `depth`.
    JsonPath PathTo(std::size_t depth) const {
        JsonPath path;
        for (std::size_t i = 0; i + 1 < depth; ++i) {
            const Frame& frame = frames_[i];
            if (frame.object) path.emplace_back(frame.key);
            else path.emplace_back(frame.index - 1);
        }
        return path;
    }

    bool Open(bool object) {
        const bool ok = Element();
        frames_.push_back(Frame{object, 0, {}, {}});
        return ok;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }
    bool Element() {
        if (frames_.empty()) return true;
        Frame& parent = frames_.back();
        if (!parent.object) ++parent.index;
        if (frames_.size() != 2 || !frames_[0].object) return true;
        const std::string& topKey = frames_[0].key;
        if (topKey != kPointsKey && topKey != kPolygonsKey) return true;
        if (parent.index <= kMaxMeshElements) return true;
        tooMany =
            PathProblem{{topKey, kMaxMeshElements}, "more than " + std::to_string(kMaxMeshElements) + " " + topKey};
        return false;
    }

    std::vector<Frame> frames_;
};

[[noreturn]] void Report(const std::string& file, std::string_view text, std::size_t offset, std::string message) {
    throw problems::ProblemError(problems::LocatedProblem{file, files::LineAt(text, offset), std::move(message)});
}

// Where a value of the document stands: the steps to it, and the text and the file it was read
// from, so that a problem found at it is placed on its line at once.
struct Place {
    std::string_view text;
    const std::string* file;
    JsonPath path;
};

[[noreturn]] void Fail(const Place& path, std::string message) {
    Report(*path.file, path.text, LocateValue(path.text, path.path), std::move(message));
}

Place Extend(Place path, JsonStep step) {
    path.path.push_back(std::move(step));
    return path;
}

// A place of the document the steps lead to from its top.
Place Within(const Place& top, JsonPath path) { return Place{top.text, top.file, std::move(path)}; }

void CheckKeys(const json& object, const Place& path, std::initializer_list<const char*> allowed) {
    for (const auto& item : object.items()) {
        // A named copy: clang before 16 cannot capture a structured binding in a lambda.
        const std::string& key = item.key();
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* name) { return key == name; }) ==
            allowed.end())
            Fail(Extend(path, key), "unknown key " + QuotedText(key));
    }
}

const json& Member(const json& object, const Place& path, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) Fail(path, std::string("missing \"") + key + "\"");
    return *found;
}

const json& List(const json& object, const Place& top, const char* key) {
    const json& list = Member(object, top, key);
    if (!list.is_array()) Fail(Extend(top, key), std::string("\"") + key + "\" must be a list");
    return list;
}

bool IsCode(std::string_view text) {
    return text.size() == kCodeLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

TagType ReadCode(const std::string& text) { return TagMake(text[0], text[1], text[2], text[3]); }

// nlohmann reads "-0" as the integer 0 and keeps only that a minus sign was written: an integer
// read as signed is written with one.
bool IsNegativeZero(const json& value) {
    return value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() == 0;
}

Vec3 ReadPoint(const json& value, const Place& path) {
    if (!value.is_array() || value.size() != kPointCoordinates) Fail(path, "a point must be a list of three numbers");
    double xyz[kPointCoordinates];
    for (std::size_t i = 0; i < kPointCoordinates; ++i) {
        if (!value[i].is_number()) Fail(Extend(path, i), "a coordinate must be a number");
        xyz[i] = IsNegativeZero(value[i]) ? -0.0 : value[i].get<double>();
        if (!std::isfinite(xyz[i])) Fail(Extend(path, i), "a coordinate must be finite");
    }
    return Vec3{xyz[0], xyz[1], xyz[2]};
}

std::vector<PointId> ReadPointIndices(const json& value, const Place& path, const Mesh& mesh) {
    if (!value.is_array()) Fail(path, "\"points\" of a polygon must be a list of point indices");
    if (value.size() > kMaxPolygonPoints)
        Fail(path, "a polygon has more than " + std::to_string(kMaxPolygonPoints) + " points");
    std::vector<PointId> ids;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& index = value[i];
        if (!index.is_number_integer()) Fail(Extend(path, i), "a point index must be a whole number");
        if (!index.is_number_unsigned())
            Fail(Extend(path, i),
                 "point index " + (IsNegativeZero(index) ? "-0" : index.dump()) + " is negative: indices count from 0");
        if (index.get<std::uint64_t>() >= mesh.Points().size())
            Fail(Extend(path, i), "point index " + index.dump() + " is out of range (the mesh has " +
                                      std::to_string(mesh.Points().size()) + " points)");
        ids.push_back(mesh.Points()[index.get<std::size_t>()].id);
    }
    return ids;
}

Tags ReadTags(const json& value, const Place& path) {
    if (!value.is_object()) Fail(path, "\"tags\" must be an object of four-character codes to texts");
    Tags tags;
    for (const auto& [key, text] : value.items()) {
        if (!IsCode(key)) Fail(Extend(path, key), "tag key " + QuotedText(key) + " is not four printable characters");
        if (!text.is_string()) Fail(Extend(path, key), "the text of tag " + QuotedText(key) + " must be a string");
        const std::string& s = text.get_ref<const std::string&>();
        if (s.find('\0') != std::string::npos)
            Fail(Extend(path, key), "the text of tag " + QuotedText(key) + " holds a NUL");
        tags[ReadCode(key)] = s;
    }
    return tags;
}

void ReadPolygon(const json& value, const Place& path, Mesh& mesh) {
    if (!value.is_object()) Fail(path, "a polygon must be an object");
    CheckKeys(value, path, {kTypeKey, kPointsKey, kTagsKey});
    const json& type = Member(value, path, kTypeKey);
    if (!type.is_string() || !IsCode(type.get_ref<const std::string&>()))
        Fail(Extend(path, kTypeKey), "a polygon's type must be four printable characters");
    std::vector<PointId> points = ReadPointIndices(Member(value, path, kPointsKey), Extend(path, kPointsKey), mesh);
    Tags tags;
    if (const auto found = value.find(kTagsKey); found != value.end()) tags = ReadTags(*found, Extend(path, kTagsKey));
    mesh.AddPolygon(ReadCode(type.get<std::string>()), std::move(points), std::move(tags));
}

Mesh ReadDocument(const json& root, const Place& top) {
    if (!root.is_object()) Fail(top, "a mesh file must be an object with \"points\" and \"polygons\"");
    CheckKeys(root, top, {kPointsKey, kPolygonsKey});
    const json& points = List(root, top, kPointsKey);
    const json& polygons = List(root, top, kPolygonsKey);
    Mesh mesh;
    for (std::size_t i = 0; i < points.size(); ++i) mesh.AddPoint(ReadPoint(points[i], Within(top, {kPointsKey, i})));
    for (std::size_t i = 0; i < polygons.size(); ++i) ReadPolygon(polygons[i], Within(top, {kPolygonsKey, i}), mesh);
    return mesh;
}

}  // namespace

Mesh ParseMeshReference(std::string_view text, const std::string& file) {
    // The mark has no line of its own, so the lines count the same without it.
    text = files::WithoutByteOrderMark(text);
    if (const auto deep = FirstTooDeep(text, kMaxNesting))
        Report(file, text, *deep, "nested more than " + std::to_string(kMaxNesting) + " deep");
    StreamCheck check;
    if (!json::sax_parse(text.data(), text.data() + text.size(), &check)) {
        if (check.tooMany) Report(file, text, LocateValue(text, check.tooMany->path), check.tooMany->message);
        if (check.repeated)
            Report(file, text, LocateRepeatedKey(text, check.repeated->path, check.repeatedKey),
                   check.repeated->message);
        Report(file, text, check.syntaxOffset.value_or(text.size()), check.syntaxMessage);
    }
    return ReadDocument(json::parse(text.data(), text.data() + text.size()), Place{text, &file, {}});
}

namespace {

// `readable`: the bytes past the text's end that may be read.
Mesh Parse(std::string_view text, std::size_t readable, const std::string& file) {
    const std::string_view body = files::WithoutByteOrderMark(text);
    if (auto mesh = ReadMeshQuickly(body, readable)) return std::move(*mesh);
    return ParseMeshReference(text, file);
}

}  // namespace

Mesh ParseMesh(std::string_view text, const std::string& file) { return Parse(text, 0, file); }

Mesh ParseMeshText(const std::string& text, const std::string& file) {
    return Parse(text, text.capacity() - text.size(), file);
}

Mesh ReadMeshFile(const std::string& path) { return ParseMeshText(files::ReadInputFile(path, path), path); }

}  // namespace meshjson
