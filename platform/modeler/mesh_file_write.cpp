#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unordered_map>

#if defined(_WIN32)
#include <process.h>
#define OSTROD_PROCESS_ID _getpid
#else
#include <unistd.h>
#define OSTROD_PROCESS_ID getpid
#endif

#include "platform/modeler/mesh_file.h"

namespace modeler {
namespace {

using nlohmann::json;

// nlohmann writes the shortest text that reads back as the same double, and 1.0 as "1.0".
std::string Number(double value) { return json(value).dump(); }

// A text the host was given that is not UTF-8 cannot be JSON; its bad bytes become U+FFFD.
std::string Text(const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); }

std::string PointLine(const Point& point) {
    const Vec3& p = point.position;
    return "[" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) + "]";
}

std::string PolygonLine(const Polygon& polygon, const std::unordered_map<PointId, std::size_t>& indexOf) {
    std::string line = "{\"type\": " + Text(TagText(polygon.type)) + ", \"points\": [";
    for (std::size_t i = 0; i < polygon.points.size(); ++i) {
        const auto found = indexOf.find(polygon.points[i]);
        if (found == indexOf.end())
            throw MeshWriteError("polygon " + std::to_string(polygon.id) + " names point " +
                                 std::to_string(polygon.points[i]) + ", which the mesh does not have");
        line += (i ? ", " : "") + std::to_string(found->second);
    }
    line += "]";
    if (!polygon.tags.empty()) {
        line += ", \"tags\": {";
        const char* separator = "";
        for (const auto& [tag, text] : polygon.tags) {
            line += separator + Text(TagText(tag)) + ": " + Text(text);
            separator = ", ";
        }
        line += "}";
    }
    return line + "}";
}

void AppendList(std::string& out, const char* key, const std::vector<std::string>& lines, bool last) {
    out += std::string("  \"") + key + "\": [";
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ",\n    " : "\n    ") + lines[i];
    out += lines.empty() ? "]" : "\n  ]";
    out += last ? "\n" : ",\n";
}

}  // namespace

std::string FormatMesh(const Mesh& mesh) {
    std::unordered_map<PointId, std::size_t> indexOf;
    std::vector<std::string> points;
    for (const Point& point : mesh.Points()) {
        indexOf[point.id] = points.size();
        points.push_back(PointLine(point));
    }
    std::vector<std::string> polygons;
    for (const Polygon& polygon : mesh.Polygons()) polygons.push_back(PolygonLine(polygon, indexOf));
    std::string out = "{\n";
    AppendList(out, "points", points, false);
    AppendList(out, "polygons", polygons, true);
    return out + "}\n";
}

std::string TemporaryPathFor(const std::string& path) {
    return path + "." + std::to_string(OSTROD_PROCESS_ID()) + ".tmp";
}

void WriteMeshFile(const Mesh& mesh, const std::string& path) { WriteFileWhole(FormatMesh(mesh), path); }

namespace {

// Writes straight into a file that is not a regular one (a device such as /dev/null, a pipe): there
// is no old content to keep whole, and renaming a new file over it would replace the device itself.
void WriteInto(const std::string& text, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (out.fail()) throw MeshWriteError(path + ": cannot be written");
}

// The file a write replaces: through a symbolic link, the file it names, so that the link stays.
std::string ReplacedFile(const std::string& given) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(given, error))) return given;
    const std::filesystem::path target = std::filesystem::weakly_canonical(given, error);
    return error ? given : target.string();
}

}  // namespace

void WriteFileWhole(const std::string& text, const std::string& given) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(given, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        WriteInto(text, given);
        return;
    }
    const std::string path = ReplacedFile(given);
    const std::string temporary = TemporaryPathFor(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw MeshWriteError(path + ": cannot write " + temporary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (out.fail()) {
            std::remove(temporary.c_str());
            throw MeshWriteError(path + ": cannot write " + temporary);
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw MeshWriteError(path + ": cannot replace it: " + error.message());
    }
}

}  // namespace modeler
