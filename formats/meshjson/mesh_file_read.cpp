// The reader that finds and words every problem of a mesh file, in two passes: nesting depth on
// the raw text; then one pass that refuses bad syntax, repeated keys and too many elements as it
// goes, so that a huge file is refused before it is held, and makes the mesh's lists into the mesh
// element by element, the rest kept as a document and read after; each problem is located on the
// line where the offending value starts. A file is read by the quick reader first
// (mesh_file_quick.h), and by this one only where that one gives up: for a problem, which is rare,
// the line is worked out from the offset once it is found.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "base/files/input_file.h"
#include "base/files/text_lines.h"
#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"
#include "formats/meshjson/json_locator.h"
#include "formats/meshjson/mesh_file.h"
#include "formats/meshjson/mesh_file_quick.h"

namespace meshjson {

using modeler::Tags;
namespace {

using nlohmann::json;
using text::QuotedText;

constexpr std::size_t kPointCoordinates = 3;
constexpr std::size_t kWeightEntry = 2;  // a point index and its weight

const std::string_view kWeightsKey = KeyOf(kWeightMapMembers, WeightMapAttribute::Weights);

// What the reading of the document found, at a place in the document before that place is a line
// of the text: the reading answers its parser with a yes or a no, and the problem is raised once it
// is over.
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

bool HasByteOrderMark(std::string_view text) { return files::WithoutByteOrderMark(text).size() != text.size(); }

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

// Refuses any key that is not a member's.
template <typename Attribute, std::size_t Count>
void CheckKeys(const json& object, const Place& path, const Member<Attribute> (&members)[Count]) {
    for (const auto& item : object.items()) {
        if (MemberNamed(members, item.key()) == nullptr)
            Fail(Extend(path, item.key()), "unknown key " + QuotedText(item.key()));
    }
}

// The member's value; null for an optional member the object does not have.
template <typename Attribute>
const json* Find(const json& object, const Place& path, const Member<Attribute>& member) {
    const auto found = object.find(member.key);
    if (found != object.end()) return &*found;
    if (member.required) Fail(path, "missing \"" + std::string(member.key) + "\"");
    return nullptr;
}

// nlohmann reads "-0" as the integer 0 and keeps only that a minus sign was written: an integer
// read as signed is written with one.
bool IsNegativeZero(const json& value) {
    return value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() == 0;
}

// Every number as its text reads (NumberOfText): a number with a fraction or an exponent was read
// so as it was made, a whole one is read here by the same rule.
double ReadNumber(const json& value) {
    if (IsNegativeZero(value)) return -0.0;
    if (value.is_number_unsigned()) return NumberOfWhole(value.get<std::uint64_t>());
    if (value.is_number_integer()) return NumberOfWhole(value.get<std::int64_t>());
    return value.get<double>();
}

Vec3 ReadPoint(const json& value, const Place& path) {
    if (!value.is_array() || value.size() != kPointCoordinates) Fail(path, "a point must be a list of three numbers");
    double xyz[kPointCoordinates];
    for (std::size_t i = 0; i < kPointCoordinates; ++i) {
        if (!value[i].is_number()) Fail(Extend(path, i), "a coordinate must be a number");
        xyz[i] = ReadNumber(value[i]);
        if (!std::isfinite(xyz[i])) Fail(Extend(path, i), "a coordinate must be finite");
    }
    return Vec3{xyz[0], xyz[1], xyz[2]};
}

// A point index, whole and not negative; its range is the caller's to check.
std::uint64_t ReadIndex(const json& index, const Place& path) {
    if (!index.is_number_integer()) Fail(path, "a point index must be a whole number");
    if (!index.is_number_unsigned())
        Fail(path,
             "point index " + (IsNegativeZero(index) ? "-0" : index.dump()) + " is negative: indices count from 0");
    return index.get<std::uint64_t>();
}

std::vector<PointId> ReadPointIndices(const json& value, const Place& path, const Mesh& mesh) {
    if (!value.is_array()) Fail(path, "\"points\" of a polygon must be a list of point indices");
    if (value.size() > kMaxPolygonPoints)
        Fail(path, "a polygon has more than " + std::to_string(kMaxPolygonPoints) + " points");
    std::vector<PointId> ids;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::uint64_t index = ReadIndex(value[i], Extend(path, i));
        if (index >= mesh.Points().size())
            Fail(Extend(path, i), "point index " + std::to_string(index) + " is out of range (the mesh has " +
                                      std::to_string(mesh.Points().size()) + " points)");
        ids.push_back(mesh.Points()[std::size_t(index)].id);
    }
    return ids;
}

TagType ReadType(const json& type, const Place& path) {
    if (!type.is_string() || !IsCode(type.get_ref<const std::string&>()))
        Fail(path, "a polygon's type must be four printable characters");
    return CodeOf(type.get_ref<const std::string&>());
}

Tags ReadTags(const json& value, const Place& path) {
    if (!value.is_object()) Fail(path, "\"tags\" must be an object of four-character codes to texts");
    Tags tags;
    for (const auto& [key, text] : value.items()) {
        if (!IsCode(key)) Fail(Extend(path, key), "tag key " + QuotedText(key) + " is not four printable characters");
        if (!text.is_string()) Fail(Extend(path, key), "the text of tag " + QuotedText(key) + " must be a string");
        const std::string& s = text.get_ref<const std::string&>();
        if (!IsText(s)) Fail(Extend(path, key), "the text of tag " + QuotedText(key) + " holds a NUL");
        tags[CodeOf(key)] = s;
    }
    return tags;
}

void ReadPolygon(const json& value, const Place& path, Mesh& mesh) {
    if (!value.is_object()) Fail(path, "a polygon must be an object");
    CheckKeys(value, path, kPolygonMembers);
    TagType type = 0;
    std::vector<PointId> points;
    Tags tags;
    for (const auto& member : kPolygonMembers) {
        const json* found = Find(value, path, member);
        if (found == nullptr) continue;
        const Place at = Extend(path, std::string(member.key));
        switch (member.attribute) {
            case PolygonAttribute::Type: type = ReadType(*found, at); break;
            case PolygonAttribute::Points: points = ReadPointIndices(*found, at, mesh); break;
            case PolygonAttribute::TagTexts: tags = ReadTags(*found, at); break;
        }
    }
    mesh.AddPolygon(type, points, std::move(tags));
}

void Check(const std::optional<std::string>& problem, const Place& path) {
    if (problem) Fail(path, *problem);
}

std::vector<modeler::Weight> ReadWeights(const json& value, const Place& path, const Mesh& mesh,
                                         WeightMapCheck& check) {
    if (!value.is_array()) Fail(path, "\"weights\" of a weight map must be a list of [point index, weight]");
    std::vector<modeler::Weight> weights;
    weights.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& entry = value[i];
        const Place at = Extend(path, i);
        if (!entry.is_array() || entry.size() != kWeightEntry)
            Fail(at, "a weight map's entry must be a list of a point index and a weight");
        const std::uint64_t index = ReadIndex(entry[0], Extend(at, std::size_t{0}));
        if (!entry[1].is_number()) Fail(Extend(at, std::size_t{1}), "a weight must be a number");
        const double weight = ReadNumber(entry[1]);
        Check(check.Entry(index, weight), at);
        weights.push_back(modeler::Weight{mesh.Points()[std::size_t(index)].id, weight});
    }
    return weights;
}

void ReadWeightMap(const json& value, const Place& path, Mesh& mesh, WeightMapCheck& check) {
    if (!value.is_object()) Fail(path, "a weight map must be an object with \"name\" and \"weights\"");
    CheckKeys(value, path, kWeightMapMembers);
    check.Begin();
    modeler::WeightMap map;
    for (const auto& member : kWeightMapMembers) {
        const json* found = Find(value, path, member);
        if (found == nullptr) continue;
        const Place at = Extend(path, std::string(member.key));
        switch (member.attribute) {
            case WeightMapAttribute::Name:
                if (!found->is_string()) Fail(at, "a weight map's name must be a string");
                map.name = found->get<std::string>();
                Check(check.Name(map.name), at);
                break;
            case WeightMapAttribute::Weights: map.weights = ReadWeights(*found, at, mesh, check); break;
        }
    }
    mesh.AddWeightMap(std::move(map));
}

// A JSON file that is no mesh file: one with none of the members a mesh file must have. Where it
// looks like a file of another format the program opens, the problem says how to open it as one.
void CheckIsMesh(const json& root, const Place& top) {
    constexpr const char* kNotMesh = "not mesh JSON: ";
    if (!root.is_object())
        Fail(top, std::string(kNotMesh) + "a mesh file must be an object with \"points\" and \"polygons\"");
    for (const auto& member : kMeshMembers)
        if (member.required && root.contains(member.key)) return;
    std::string message = std::string(kNotMesh) + "it has neither \"points\" nor \"polygons\"";
#if defined(OSTROD_OPENS_GLTF)
    if (root.contains("asset") && root.contains("accessors"))
        message +=
            "; it looks like glTF (it has \"asset\" and \"accessors\"): name it with the extension .gltf to "
            "open it as glTF";
#endif
    Fail(top, message);
}

// One element of a member's list made into the mesh. The weight maps' check is the list's.
void ReadElement(MeshAttribute attribute, const json& value, const Place& at, Mesh& mesh,
                 std::optional<WeightMapCheck>& check) {
    switch (attribute) {
        case MeshAttribute::Points: mesh.AddPoint(ReadPoint(value, at)); break;
        case MeshAttribute::Polygons: ReadPolygon(value, at, mesh); break;
        case MeshAttribute::WeightMaps:
            if (!check) check.emplace(mesh.Points().size());
            ReadWeightMap(value, at, mesh, *check);
            break;
    }
}

// The document as parsed, the lists made into the mesh as they came (DocumentRead) left empty in
// it, and the rest read now. The file's own checks come first, then the first problem found in an
// element made as it came, as if every element were read after them, member by member.
Mesh ReadDocument(const json& root, const Place& top, Mesh mesh,
                  const std::optional<problems::LocatedProblem>& elementProblem) {
    CheckIsMesh(root, top);
    CheckKeys(root, top, kMeshMembers);
    // Every member a list, before any is read.
    const json* lists[std::size(kMeshMembers)] = {};
    for (const auto& member : kMeshMembers) {
        const json* list = Find(root, top, member);
        if (list != nullptr && !list->is_array())
            Fail(Extend(top, std::string(member.key)), "\"" + std::string(member.key) + "\" must be a list");
        lists[std::size_t(member.attribute)] = list;
    }
    if (elementProblem) throw problems::ProblemError(*elementProblem);
    for (const auto& member : kMeshMembers) {
        const json* list = lists[std::size_t(member.attribute)];
        if (list == nullptr) continue;
        std::optional<WeightMapCheck> check;
        for (std::size_t i = 0; i < list->size(); ++i)
            ReadElement(member.attribute, (*list)[i], Within(top, {std::string(member.key), i}), mesh, check);
    }
    return mesh;
}

// The JSON that the parser reads the text as: its lexer holds a number with a fraction or an
// exponent in a long double, so that no number a double could hold overflows there; the reading
// below takes the number's text instead, as every reader of mesh files does (NumberOfText).
using LexedJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, long double>;

// The document made in one pass over the text, and refused as soon as it is not a mesh file's:
// a key written twice in one object (a document would keep only the last, silently), more elements
// in a list of the mesh than it may hold (before they are all held), a number too large for a
// double.
//
// The elements of the mesh's lists are made into the mesh as each is finished and let go at once,
// so that the document held is little more than the file's frame: a document of the whole file
// took some 16 times its text. A list is made so only when every member before it is made already
// (the points before the polygons that name them), as a file written here has them, and is left
// empty in the document; a first problem of an element is kept, and nothing more is made after it.
class DocumentRead : public nlohmann::json_sax<LexedJson> {
public:
    DocumentRead(const MeshLimits& limits, const Place& top) : limits_(limits), top_(top) {}

    Mesh TakeMesh() { return std::move(mesh_); }
    const std::optional<problems::LocatedProblem>& ElementProblem() const { return problem_; }

    json root;
    std::optional<std::size_t> syntaxOffset;
    std::string syntaxMessage;
    std::optional<PathProblem> tooMany;
    std::optional<PathProblem> tooLarge;  // a number
    std::optional<PathProblem> repeated;  // at the object that has it
    std::string repeatedKey;

    bool null() override { return Add(nullptr); }
    bool boolean(bool value) override { return Add(value); }
    bool number_integer(number_integer_t value) override { return Add(value); }
    bool number_unsigned(number_unsigned_t value) override { return Add(value); }
    bool number_float(number_float_t, const string_t& text) override {
        if (!Element()) return false;
        const std::optional<double> value = NumberOfText(text);
        if (!value) {
            tooLarge = PathProblem{PathTo(frames_.size() + 1), "number overflow parsing '" + text + "'"};
            return false;
        }
        Put(*value);
        return true;
    }
    bool string(string_t& value) override { return Add(std::move(value)); }
    bool binary(binary_t&) override { return false; }  // not a thing JSON text holds
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& key) override {
        Frame& object = frames_.back();
        if (object.value->contains(key)) {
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
        json* value;            // the container being filled
        std::size_t index = 0;  // arrays: the next element's
        std::string key;        // objects: the member being read
    };

    // The steps from the top to the container of depth `depth`.
    JsonPath PathTo(std::size_t depth) const {
        JsonPath path;
        for (std::size_t i = 0; i + 1 < depth; ++i) {
            const Frame& frame = frames_[i];
            if (frame.value->is_object()) path.emplace_back(frame.key);
            else path.emplace_back(frame.index - 1);
        }
        return path;
    }

    // The value in its place in the container being filled; answers where it is.
    json* Put(json value) {
        if (frames_.empty()) {
            root = std::move(value);
            return &root;
        }
        json& container = *frames_.back().value;
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        return &(container[frames_.back().key] = std::move(value));
    }
    bool Add(json value) {
        if (!Element()) return false;
        Put(std::move(value));
        if (frames_.size() == 2) Finished();
        return true;
    }
    bool Open(json container) {
        if (!Element()) return false;
        if (frames_.size() == 1 && frames_[0].value->is_object() && container.is_array()) {
            making_ = made_ < std::size(kMeshMembers) && frames_[0].key == kMeshMembers[made_].key;
            check_.reset();
        }
        frames_.push_back(Frame{Put(std::move(container)), 0, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        if (frames_.size() == 2) Finished();
        if (frames_.size() == 1 && making_) {
            ++made_;
            making_ = false;
        }
        return true;
    }
    // An element of a top-level list is whole: made into the mesh, when its list is, and let go.
    void Finished() {
        if (!making_) return;
        json::array_t& list = frames_[1].value->get_ref<json::array_t&>();
        if (!problem_) {
            try {
                ReadElement(kMeshMembers[made_].attribute, list.back(),
                            Within(top_, {frames_[0].key, frames_[1].index - 1}), mesh_, check_);
            } catch (const problems::ProblemError& error) {
                problem_ = error.Problem();
            }
        }
        list.pop_back();
    }
    // Counts the value about to be placed; false for one too many.
    bool Element() {
        if (frames_.empty()) return true;
        Frame& parent = frames_.back();
        const bool inList = parent.value->is_array();
        if (inList) ++parent.index;
        if (!inList || !frames_[0].value->is_object()) return true;
        const std::string& topKey = frames_[0].key;
        const auto* member = MemberNamed(kMeshMembers, topKey);
        if (member == nullptr) return true;
        // An element of a list of the mesh's: a point, a polygon, a weight map.
        if (frames_.size() == 2) {
            const std::size_t most = limits_.Most(member->attribute);
            if (parent.index <= most) return true;
            tooMany = PathProblem{
                {topKey, most}, "more than " + std::to_string(most) + " " + std::string(CountedAs(member->attribute))};
            return false;
        }
        // An entry of a weight map, counted over every map.
        if (frames_.size() == 4 && member->attribute == MeshAttribute::WeightMaps && frames_[2].value->is_object() &&
            frames_[2].key == kWeightsKey) {
            if (++weights_ <= limits_.weights) return true;
            tooMany = PathProblem{{topKey, frames_[1].index - 1, frames_[2].key, parent.index - 1},
                                  "more than " + std::to_string(limits_.weights) + " weights in all weight maps"};
            return false;
        }
        return true;
    }

    const MeshLimits& limits_;
    std::size_t weights_ = 0;
    std::vector<Frame> frames_;
    // Made as it came:
    Place top_;
    Mesh mesh_;
    std::size_t made_ = 0;  // the members made as they came, from the first
    bool making_ = false;   // the list being read is the next of them
    std::optional<WeightMapCheck> check_;
    std::optional<problems::LocatedProblem> problem_;
};

}  // namespace

Mesh ParseMeshReference(std::string_view text, const std::string& file, const MeshLimits& limits) {
    // The mark has no line of its own, so the lines count the same without it.
    text = files::WithoutByteOrderMark(text);
    if (HasByteOrderMark(text)) Report(file, text, 0, "more than one byte-order mark: a file begins with one at most");
    if (const auto deep = FirstTooDeep(text, kMaxNesting))
        Report(file, text, *deep, "nested more than " + std::to_string(kMaxNesting) + " deep");
    const Place top{text, &file, {}};
    DocumentRead read(limits, top);
    if (!LexedJson::sax_parse(text.data(), text.data() + text.size(), &read)) {
        if (read.tooMany) Report(file, text, LocateValue(text, read.tooMany->path), read.tooMany->message);
        if (read.tooLarge) Report(file, text, LocateValue(text, read.tooLarge->path), read.tooLarge->message);
        if (read.repeated)
            Report(file, text, LocateRepeatedKey(text, read.repeated->path, read.repeatedKey), read.repeated->message);
        Report(file, text, read.syntaxOffset.value_or(text.size()), read.syntaxMessage);
    }
    return ReadDocument(read.root, top, read.TakeMesh(), read.ElementProblem());
}

namespace {

// `readable`: the bytes past the text's end that may be read.
// One mark is skipped; a second is the other reader's to refuse.
Mesh Parse(std::string_view text, std::size_t readable, const std::string& file) {
    const std::string_view body = files::WithoutByteOrderMark(text);
    if (!HasByteOrderMark(body)) {
        if (auto mesh = ReadMeshQuickly(body, readable)) return std::move(*mesh);
    }
    return ParseMeshReference(text, file);
}

}  // namespace

Mesh ParseMesh(std::string_view text, const std::string& file) { return Parse(text, 0, file); }

Mesh ParseMeshText(const std::string& text, const std::string& file) {
    return Parse(text, text.capacity() - text.size(), file);
}

Mesh ReadMeshFile(const std::string& path) { return ParseMeshText(files::ReadInputFile(path, path), path); }

}  // namespace meshjson
