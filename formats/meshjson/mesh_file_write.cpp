// Writing a mesh file in one pass over the mesh: numbers and indices made with std::to_chars
// straight into pieces of text, made side by side and going out in their order as they are done,
// so that a mesh of any size is written in pieces and never held whole. Everything that could
// make the mesh unwritable is checked before the first byte goes out, so that a stream (a pipe)
// never gets half a mesh.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#if !defined(_WIN32)
#include <exception>
#include <semaphore>
#include <thread>
#endif
#include <nlohmann/json.hpp>

#include "base/files/output_file.h"
#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"
#include "formats/meshjson/mesh_file.h"

namespace meshjson {

using modeler::FormatPosition;
using modeler::Point;
using modeler::Polygon;
using modeler::PolygonRange;
using modeler::TagText;
namespace {

// What one piece of the output holds before it goes out.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
// The most one number takes: its shortest text (at most a sign, 17 digits, a point and an exponent
// of five, or as long in fixed notation) and ".0".
constexpr std::size_t kNumberBytes = 32;
constexpr std::size_t kIndexBytes = 12;  // ", " and ten digits
constexpr std::size_t kLineBytes = 32;   // what a line has besides its numbers and codes
constexpr std::size_t kCodeBytes = 4;
constexpr std::size_t kWeightBytes = kIndexBytes + kNumberBytes + 4;  // ", [", index, ", ", number, "]"

// Numbers are written as the shortest text that reads back as the same double, as std::to_chars
// writes it: the shortest digits, in fixed or scientific notation, whichever is shorter (fixed
// where both are as long), the exponent signed and of at least two digits ("1e+16", "1.5e-05");
// and a whole number in fixed notation with ".0", the file's mark of a coordinate ("100.0",
// "-0.0").
char* WriteNumber(char* at, double value) {
    char* const end = std::to_chars(at, at + kNumberBytes - 2, value).ptr;
    if (std::find_if(at, end, [](char c) { return c == '.' || c == 'e'; }) != end) return end;
    return std::copy_n(".0", 2, end);
}

bool IsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A text that needs no escape and is ASCII goes out as it is; any other the JSON library writes:
// escapes, and U+FFFD for the bytes of a text the host was given that is not UTF-8.
bool IsPlain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

std::string EscapedText(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Everything that would keep the mesh from reading back: a coordinate that is not a finite
// number, a polygon or a weight map naming a point the mesh does not have, a weight map that the
// readers would refuse. Checked before anything is written.
void CheckWritable(const Mesh& mesh, const std::string& file) {
    for (const Point& point : mesh.Points()) {
        if (!IsFinite(point.position))
            throw problems::ProblemError(file, "point " + std::to_string(point.id) + " is at " +
                                                   FormatPosition(point.position) +
                                                   ", which a mesh file cannot hold: not written");
    }
    for (const Polygon& polygon : mesh.Polygons()) {
        for (PointId id : polygon.points) {
            if (!mesh.FindPoint(id))
                throw problems::ProblemError(file, "polygon " + std::to_string(polygon.id) + " names point " +
                                                       std::to_string(id) + ", which the mesh does not have");
        }
    }
    const auto refuse = [&](const std::string& problem) {
        throw problems::ProblemError(file, problem + ", which a mesh file cannot hold: not written");
    };
    if (mesh.WeightMaps().size() > kMaxWeightMaps)
        refuse("the mesh has more than " + std::to_string(kMaxWeightMaps) + " weight maps");
    WeightMapCheck check(mesh.Points().size());
    std::size_t weights = 0;
    for (const modeler::WeightMap& map : mesh.WeightMaps()) {
        check.Begin();
        if (const auto problem = check.Name(map.name)) refuse(*problem);
        for (const modeler::Weight& weight : map.weights) {
            const Point* point = mesh.FindPoint(weight.point);
            if (point == nullptr)
                refuse("weight map " + text::QuotedText(map.name) + " names point " + std::to_string(weight.point) +
                       ", which the mesh does not have");
            if (const auto problem = check.Entry(std::size_t(point - mesh.Points().data()), weight.weight))
                refuse(*problem);
        }
        weights += map.weights.size();
    }
    if (weights > kMaxWeights)
        refuse("the mesh's weight maps have more than " + std::to_string(kMaxWeights) + " weights in all");
}

// A piece of the output made apart: the room it was made in and how much of it the text takes.
// Once the text has gone out the room makes the next piece, so that the pieces of a large mesh
// are made in a few rooms of memory the system has already handed over, not each in a fresh one.
struct Piece {
    std::unique_ptr<char[]> room;
    std::size_t size = 0;
    std::size_t used = 0;
    std::string_view Text() const { return {room.get(), used}; }
};

// The output as it is made: a piece of text, handed to the file whenever it fills, or all of it
// kept when there is no file. The room is taken uninitialised: nothing is written twice.
class Writer {
public:
    // Without a file, `bound` is room for the whole text, taken at once.
    Writer(files::OutputFile* out, std::size_t bound) : out_(out) { Grow(out ? kPieceBytes : bound); }
    // A piece made in the room of one gone out, or in a new one; growing as it needs.
    explicit Writer(Piece room) : out_(nullptr), text_(std::move(room.room)), size_(room.size), at_(text_.get()) {
        if (!text_) Grow(kPieceBytes);
    }

    // Room for `bytes` more at the returned place.
    char* Room(std::size_t bytes) {
        const std::size_t used = Used();
        if (used + bytes <= size_) return at_;
        if (out_) {
            out_->Write(std::string_view(text_.get(), used));
            at_ = text_.get();
            if (bytes > size_) Grow(bytes);
        } else {
            Grow(std::max(size_ * 2, used + bytes));
        }
        return at_;
    }
    void Wrote(char* end) { at_ = end; }
    void Add(std::string_view text) {
        char* at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        Wrote(at + text.size());
    }
    void AddText(std::string_view text) {
        if (!IsPlain(text)) return Add(EscapedText(text));
        char* at = Room(text.size() + 2);
        *at++ = '"';
        std::memcpy(at, text.data(), text.size());
        at += text.size();
        *at++ = '"';
        Wrote(at);
    }

    // A piece made elsewhere: handed to the file as it is, after what is waiting.
    void AddPiece(std::string_view piece) {
        if (!out_) return Add(piece);
        out_->Write(std::string_view(text_.get(), Used()));
        at_ = text_.get();
        out_->Write(piece);
    }

    // What is left goes out; without a file, the whole text.
    std::string Finish() {
        if (!out_) return std::string(text_.get(), Used());
        out_->Write(std::string_view(text_.get(), Used()));
        return {};
    }
    // A piece's text in the room it was made in.
    Piece TakePiece() {
        const std::size_t used = Used();
        at_ = nullptr;
        return Piece{std::move(text_), std::exchange(size_, 0), used};
    }

private:
    std::size_t Used() const { return std::size_t(at_ - text_.get()); }
    // A larger piece, what is written so far kept.
    void Grow(std::size_t size) {
        std::unique_ptr<char[]> larger(new char[size]);
        const std::size_t used = text_ ? Used() : 0;
        if (used > 0) std::memcpy(larger.get(), text_.get(), used);
        text_ = std::move(larger);
        size_ = size;
        at_ = text_.get() + used;
    }

    files::OutputFile* out_;
    std::unique_ptr<char[]> text_;
    std::size_t size_ = 0;
    char* at_ = nullptr;
};

// The points [from, to), each line with what goes before it.
void WritePoints(const Mesh& mesh, std::size_t from, std::size_t to, Writer& out) {
    const std::vector<Point>& points = mesh.Points();
    for (std::size_t p = from; p < to; ++p) {
        const Vec3& position = points[p].position;
        char* at = out.Room(3 * kNumberBytes + kLineBytes);
        at = p == 0 ? std::copy_n("\n    [", 6, at) : std::copy_n(",\n    [", 7, at);
        at = WriteNumber(at, position.x);
        at = std::copy_n(", ", 2, at);
        at = WriteNumber(at, position.y);
        at = std::copy_n(", ", 2, at);
        at = WriteNumber(at, position.z);
        *at++ = ']';
        out.Wrote(at);
    }
}

// `"key": ` at `at`, with what goes before it.
char* WriteKey(char* at, std::string_view before, std::string_view key) {
    at = std::copy(before.begin(), before.end(), at);
    *at++ = '"';
    at = std::copy(key.begin(), key.end(), at);
    return std::copy_n("\": ", 3, at);
}

// `separator` goes before it. Each member in its order, all but the tags in one piece of room:
// {"type": "FACE", "points": [1, 2, 3]
void WritePolygon(const Mesh& mesh, const Polygon& polygon, std::string_view separator, Writer& out) {
    const std::string type = TagText(polygon.type);
    const bool plainType = IsPlain(type);
    const Point* const first = mesh.Points().data();
    char* at = out.Room(separator.size() + polygon.points.size() * kIndexBytes + kLineBytes + kCodeBytes);
    at = std::copy(separator.begin(), separator.end(), at);
    *at++ = '{';
    std::string_view between = "";
    for (const auto& member : kPolygonMembers) {
        switch (member.attribute) {
            case PolygonAttribute::Type:
                at = WriteKey(at, between, member.key);
                if (plainType) {
                    *at++ = '"';
                    at = std::copy(type.begin(), type.end(), at);
                    *at++ = '"';
                } else {  // escaped: written on its own
                    out.Wrote(at);
                    out.AddText(type);
                    at = out.Room(polygon.points.size() * kIndexBytes + kLineBytes);
                }
                break;
            case PolygonAttribute::Points:
                at = WriteKey(at, between, member.key);
                *at++ = '[';
                for (std::size_t i = 0; i < polygon.points.size(); ++i) {
                    if (i) at = std::copy_n(", ", 2, at);
                    at =
                        std::to_chars(at, at + kIndexBytes, std::size_t(mesh.FindPoint(polygon.points[i]) - first)).ptr;
                }
                *at++ = ']';
                break;
            case PolygonAttribute::TagTexts: {
                if (polygon.tags.empty()) break;
                out.Wrote(WriteKey(at, between, member.key));
                out.Add("{");
                const char* betweenTags = "";
                for (const auto& [tag, text] : polygon.tags) {
                    out.Add(betweenTags);
                    out.AddText(TagText(tag));
                    out.Add(": ");
                    out.AddText(text);
                    betweenTags = ", ";
                }
                at = out.Room(kLineBytes);
                *at++ = '}';
                break;
            }
        }
        between = ", ";
    }
    *at++ = '}';
    out.Wrote(at);
}

// The polygons [from, to), each line with what goes before it.
void WritePolygons(const Mesh& mesh, std::size_t from, std::size_t to, Writer& out) {
    PolygonRange::Iterator polygon(&mesh, from);
    for (std::size_t place = from; place < to; ++place, ++polygon)
        WritePolygon(mesh, *polygon, place == 0 ? "\n    " : ",\n    ", out);
}

// A place among the weight maps' entries: the entry of a map, or, for the entry past its last,
// the next map's first.
struct WeightPlace {
    std::size_t map = 0;
    std::size_t entry = 0;
    friend bool operator==(const WeightPlace&, const WeightPlace&) = default;
};

// The weight maps' text from one place to another: a map begun in the range has its head, one
// ended in it its end, each line with what goes before it. [[3, 1.0], [4, 0.5]]
void WriteWeightMaps(const Mesh& mesh, WeightPlace from, WeightPlace to, Writer& out) {
    const std::vector<modeler::WeightMap>& maps = mesh.WeightMaps();
    const Point* const first = mesh.Points().data();
    for (std::size_t m = from.map; m < to.map || (m == to.map && to.entry > 0); ++m) {
        const modeler::WeightMap& map = maps[m];
        const std::size_t begin = m == from.map ? from.entry : 0;
        const std::size_t end = m == to.map ? to.entry : map.weights.size();
        if (begin == 0) {
            out.Add(m == 0 ? "\n    {" : ",\n    {");
            std::string_view between = "";
            for (const auto& member : kWeightMapMembers) {
                char* at = out.Room(kLineBytes);
                out.Wrote(WriteKey(at, between, member.key));
                switch (member.attribute) {
                    case WeightMapAttribute::Name: out.AddText(map.name); break;
                    case WeightMapAttribute::Weights: out.Add("["); break;  // the entries follow
                }
                between = ", ";
            }
        }
        for (std::size_t e = begin; e < end; ++e) {
            const modeler::Weight& weight = map.weights[e];
            char* at = out.Room(kWeightBytes);
            if (e > 0) at = std::copy_n(", ", 2, at);
            *at++ = '[';
            at = std::to_chars(at, at + kIndexBytes, std::size_t(mesh.FindPoint(weight.point) - first)).ptr;
            at = std::copy_n(", ", 2, at);
            at = WriteNumber(at, weight.weight);
            *at++ = ']';
            out.Wrote(at);
        }
        if (end == map.weights.size()) out.Add("]}");
    }
}

// The text is made in pieces of about this many points or polygons, each a few hundred kilobytes,
// so that a 100,000-polygon mesh is some forty pieces and their rooms are used several times.
constexpr std::size_t kPieceElements = 4096;

// Pieces are made side by side on the processor's cores and go out in their order, so that the
// text is the same as one made in one go and never held whole. Each of a few workers makes every
// few-th piece in a room of its own, the same room each time: the pieces of a large mesh take a
// few rooms' worth of memory, and no thread is started or ended per piece (a thread's end has the
// system take its stack's memory back, which stops every core the process runs on). The PE32
// build's compiler has no threads: there the pieces are made one after another in one room.
class PieceLine {
public:
    using Make = std::function<void(Writer&)>;

    explicit PieceLine(Writer& out) : out_(out) {}
    PieceLine(const PieceLine&) = delete;
    PieceLine& operator=(const PieceLine&) = delete;
#if !defined(_WIN32)
    // A piece still being made when the line is left (after a piece threw) is waited for.
    ~PieceLine() {
        for (const std::unique_ptr<Worker>& worker : workers_) {
            if (worker->busy) worker->done.acquire();
            worker->make = nullptr;
            worker->go.release();
            worker->thread.join();
        }
    }
#endif

    void Add(Make make) {
#if defined(_WIN32)
        Writer piece(std::move(room_));
        make(piece);
        room_ = piece.TakePiece();
        out_.AddPiece(room_.Text());
#else
        const std::size_t slot = added_++ % Ways();
        if (slot == workers_.size()) workers_.push_back(std::make_unique<Worker>());
        Worker& worker = *workers_[slot];
        if (worker.busy) GoOut(worker);
        worker.make = std::move(make);
        worker.busy = true;
        worker.go.release();
#endif
    }
    // Every piece added goes out.
    void Drain() {
#if !defined(_WIN32)
        for (std::size_t i = 0; i < workers_.size(); ++i) {
            Worker& worker = *workers_[(added_ + i) % workers_.size()];
            if (worker.busy) GoOut(worker);
        }
#endif
    }

private:
#if !defined(_WIN32)
    // Makes a piece each time it is told to go, until it is told to go with nothing to make.
    struct Worker {
        Worker() : thread([this] { Run(); }) {}
        void Run() {
            for (;;) {
                go.acquire();
                if (!make) return;
                try {
                    Writer piece(std::move(room));
                    make(piece);
                    room = piece.TakePiece();
                } catch (...) {
                    failure = std::current_exception();
                }
                done.release();
            }
        }
        Make make;
        Piece room;
        std::exception_ptr failure;
        bool busy = false;
        std::binary_semaphore go{0};
        std::binary_semaphore done{0};
        std::thread thread;  // last: it starts once the rest is made
    };

    static std::size_t Ways() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostWays); }
    // The worker's piece, once made, goes out; a piece that failed throws here, in its turn.
    void GoOut(Worker& worker) {
        worker.done.acquire();
        worker.busy = false;
        if (worker.failure) std::rethrow_exception(std::exchange(worker.failure, nullptr));
        out_.AddPiece(worker.room.Text());
    }
    static constexpr std::size_t kMostWays = 8;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::size_t added_ = 0;
#else
    Piece room_;
#endif
    Writer& out_;
};

// The elements [0, count) of a list, in pieces of kPieceElements, each written by `write`.
void AddInPieces(const Mesh& mesh, std::size_t count,
                 void (*write)(const Mesh&, std::size_t from, std::size_t to, Writer& out), PieceLine& pieces) {
    for (std::size_t from = 0; from < count; from += kPieceElements) {
        const std::size_t until = std::min(count, from + kPieceElements);
        pieces.Add([&mesh, from, until, write](Writer& piece) { write(mesh, from, until, piece); });
    }
}

// How many the mesh has of one of its members.
std::size_t CountOf(const Mesh& mesh, MeshAttribute attribute) {
    switch (attribute) {
        case MeshAttribute::Points: return mesh.Points().size();
        case MeshAttribute::Polygons: return mesh.Polygons().size();
        case MeshAttribute::WeightMaps: return mesh.WeightMaps().size();
    }
    return 0;
}

// The most text the mesh can take: every number and index at its longest, and a text escaped
// throughout (six bytes a byte, "\u0001").
std::size_t MostBytes(const Mesh& mesh) {
    constexpr std::size_t kEscapedBytes = 6;
    std::size_t bytes = kLineBytes;
    for (const auto& member : kMeshMembers) {
        bytes += kLineBytes;
        switch (member.attribute) {
            case MeshAttribute::Points: bytes += mesh.Points().size() * (3 * kNumberBytes + kLineBytes); break;
            case MeshAttribute::Polygons:
                for (const Polygon& polygon : mesh.Polygons()) {
                    bytes += kLineBytes + kEscapedBytes * kCodeBytes + polygon.points.size() * kIndexBytes;
                    for (const auto& [tag, text] : polygon.tags)
                        bytes += kLineBytes + kEscapedBytes * (kCodeBytes + text.size());
                }
                break;
            case MeshAttribute::WeightMaps:
                for (const modeler::WeightMap& map : mesh.WeightMaps())
                    bytes += 2 * kLineBytes + kEscapedBytes * map.name.size() + map.weights.size() * kWeightBytes;
                break;
        }
    }
    return bytes;
}

// The members in their order, an optional one only when the mesh has some of it; each list in
// pieces.
std::string Write(const Mesh& mesh, files::OutputFile* to) {
    Writer out(to, to ? 0 : MostBytes(mesh));
    out.Add("{");
    {
        PieceLine pieces(out);
        std::string_view between = "\n  ";
        for (const auto& member : kMeshMembers) {
            const std::size_t count = CountOf(mesh, member.attribute);
            if (count == 0 && !member.required) continue;
            out.Wrote(WriteKey(out.Room(kLineBytes), between, member.key));
            out.Add("[");
            switch (member.attribute) {
                case MeshAttribute::Points: AddInPieces(mesh, count, WritePoints, pieces); break;
                case MeshAttribute::Polygons: AddInPieces(mesh, count, WritePolygons, pieces); break;
                case MeshAttribute::WeightMaps: {
                    // Pieces of as many entries, a map's head counting as one more; a large map is
                    // cut within its entries.
                    WeightPlace from;
                    std::size_t held = 0;  // in the piece being laid out
                    const auto add = [&](WeightPlace until) {
                        pieces.Add([&mesh, from, until](Writer& piece) { WriteWeightMaps(mesh, from, until, piece); });
                        from = until;
                        held = 0;
                    };
                    for (std::size_t m = 0; m < count; ++m) {
                        const std::size_t size = mesh.WeightMaps()[m].weights.size();
                        std::size_t e = 0;
                        if (held >= kPieceElements) add(WeightPlace{m, 0});
                        ++held;
                        while (held + (size - e) > kPieceElements) {
                            e += kPieceElements - held;
                            add(WeightPlace{m, e});
                        }
                        held += size - e;
                    }
                    if (from != WeightPlace{count, 0}) add(WeightPlace{count, 0});
                    break;
                }
            }
            pieces.Drain();
            out.Add(count == 0 ? "]" : "\n  ]");
            between = ",\n  ";
        }
    }
    out.Add("\n}\n");
    return out.Finish();
}

}  // namespace

std::string NumberText(double value) {
    char text[kNumberBytes];
    return std::string(text, WriteNumber(text, value));
}

std::string FormatMesh(const Mesh& mesh, const std::string& file) {
    CheckWritable(mesh, file);
    return Write(mesh, nullptr);
}

void WriteMesh(const Mesh& mesh, files::OutputFile& out) {
    CheckWritable(mesh, out.Path());
    Write(mesh, &out);
}

void WriteMeshFile(const Mesh& mesh, const std::string& path) {
    files::OutputFile out(path);
    CheckWritable(mesh, path);
    out.Open();
    Write(mesh, &out);
    out.Commit();
}

}  // namespace meshjson
