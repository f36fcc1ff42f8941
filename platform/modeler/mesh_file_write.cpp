/*
 * Turns a mesh into JSON text and hands it to files::WriteWholeFile. FormatMesh first writes the
 * points and notes the place of each, then writes the polygons, which name their points by that
 * place and not by id. A value the format cannot hold raises files::ProblemError while the text is
 * still being built, so WriteMeshFile has not yet touched the file by then.
 */
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/files/located_problem.h"
#include "platform/files/output_file.h"
#include "platform/modeler/host.h"
#include "platform/modeler/mesh_file.h"

namespace modeler {
namespace {

using nlohmann::json;

// nlohmann writes the shortest text that reads back as the same double, 1.0 as "1.0" and -0.0 as
// "-0.0"; what is not finite it would write as null, which reads back as no number at all.
std::string Number(double value, const std::string& file, const Point& point) {
    if (!std::isfinite(value))
        throw files::ProblemError(file, "point " + std::to_string(point.id) + " is at " +
                                            FormatPosition(point.position) +
                                            ", which a mesh file cannot hold: not written");
    return json(value).dump();
}

// A text the host was given that is not UTF-8 cannot be JSON; its bad bytes become U+FFFD.
std::string Text(const std::string& text) { return json(text).dump(-1, ' ', false, json::error_handler_t::replace); }

std::string PointLine(const Point& point, const std::string& file) {
    const Vec3& p = point.position;
    return "[" + Number(p.x, file, point) + ", " + Number(p.y, file, point) + ", " + Number(p.z, file, point) + "]";
}

std::string PolygonLine(const Polygon& polygon, const std::unordered_map<PointId, std::size_t>& indexOf,
                        const std::string& file) {
    std::string line = "{\"type\": " + Text(TagText(polygon.type)) + ", \"points\": [";
    for (std::size_t i = 0; i < polygon.points.size(); ++i) {
        // Ids become places in the point list: the third point is written as 2, whatever its id.
        // An id without a place would leave the file pointing nowhere, so it stops the writing.
        const auto found = indexOf.find(polygon.points[i]);
        if (found == indexOf.end())
            throw files::ProblemError(file, "polygon " + std::to_string(polygon.id) + " names point " +
                                                std::to_string(polygon.points[i]) + ", which the mesh does not have");
        line += (i ? ", " : "") + std::to_string(found->second);
    }
    line += "]";
    // A polygon without tags gets no "tags" member at all, as in {"type": "FACE", "points": [0, 1,
    // 2]}.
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
    // The separator goes before each line, so none trails after the last one, which JSON would not
    // allow. An empty list closes on its own line as "points": [].
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ",\n    " : "\n    ") + lines[i];
    out += lines.empty() ? "]" : "\n  ]";
    // The comma after the list is left out for the last member, for the same reason.
    out += last ? "\n" : ",\n";
}

}  // namespace

std::string FormatMesh(const Mesh& mesh, const std::string& file) {
    std::unordered_map<PointId, std::size_t> indexOf;
    std::vector<std::string> points;
    for (const Point& point : mesh.Points()) {
        // The size before the push is the index this point's line will have in the written list.
        // The map has to be complete before the first PolygonLine call.
        indexOf[point.id] = points.size();
        points.push_back(PointLine(point, file));
    }
    std::vector<std::string> polygons;
    for (const Polygon& polygon : mesh.Polygons()) polygons.push_back(PolygonLine(polygon, indexOf, file));
    std::string out = "{\n";
    AppendList(out, "points", points, false);
    AppendList(out, "polygons", polygons, true);
    return out + "}\n";
}

void WriteMeshFile(const Mesh& mesh, const std::string& path) { files::WriteWholeFile(path, FormatMesh(mesh, path)); }

}  // namespace modeler
