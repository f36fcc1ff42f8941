/*
 * Turns a mesh held in memory into the bytes of an import answer, in two passes over the same
 * member table. The first pass only counts into a shape, from which the buffer's length is
 * computed; the second writes the values through a writer given that shape and buffer. Both passes
 * must cover the same data, or the counts and the contents disagree.
 */
#include "tests/formats/import/answer_of_model.h"

#include <cstdint>
#include <vector>

#include "formats/import/mesh_wire.h"
#include "formats/meshjson/mesh_attributes.h"

namespace import_test {

using meshjson::MeshAttribute;

std::string AnswerOf(const importer::ImportedModel& model) {
    const modeler::Mesh& mesh = model.mesh;
    importer::WireModelShape shape{model.notices, model.filesRead};
    for (const auto& member : meshjson::kMeshMembers) {
        switch (member.attribute) {
            case MeshAttribute::Points: shape.points = mesh.Points().size(); break;
            case MeshAttribute::Polygons:
                shape.polygons = mesh.Polygons().size();
                for (const modeler::Polygon& polygon : mesh.Polygons()) {
                    // Corners and tags are totals over the whole mesh: a triangle and a quad give
                    // 2 polygons and 7 corners.
                    shape.corners += polygon.points.size();
                    shape.tags += polygon.tags.size();
                    for (const auto& [tag, text] : polygon.tags) shape.tagBytes += text.size();
                }
                break;
            case MeshAttribute::WeightMaps:
                shape.weightMaps = mesh.WeightMaps().size();
                for (const modeler::WeightMap& map : mesh.WeightMaps()) {
                    shape.weights += map.weights.size();
                    shape.weightMapBytes += map.name.size();
                }
                break;
        }
    }
    importer::WireBytes answer(importer::WireModelLength(shape));
    importer::WireModelWriter out(shape, answer);
    // Points are written in mesh order, so a point's offset in that array is its index in the
    // answer: the third point gives 2. The id must belong to a point of this mesh, as the
    // subtraction means nothing otherwise.
    const auto indexOf = [&](PointId id) { return std::uint32_t(mesh.FindPoint(id) - mesh.Points().data()); };
    for (const auto& member : meshjson::kMeshMembers) {
        switch (member.attribute) {
            case MeshAttribute::Points:
                for (const modeler::Point& point : mesh.Points()) out.Point(point.position);
                break;
            case MeshAttribute::Polygons:
                for (const modeler::Polygon& polygon : mesh.Polygons()) {
                    std::vector<std::uint32_t> corners;
                    for (const PointId id : polygon.points) corners.push_back(indexOf(id));
                    // The writer takes a pointer and a count, so the tags are copied, in their own
                    // order, into contiguous storage.
                    const std::vector<std::pair<TagType, std::string>> tags(polygon.tags.begin(), polygon.tags.end());
                    out.Polygon(polygon.type, corners.data(), std::uint32_t(corners.size()), tags.data(),
                                std::uint32_t(tags.size()));
                }
                break;
            case MeshAttribute::WeightMaps:
                for (const modeler::WeightMap& map : mesh.WeightMaps()) {
                    out.WeightMap(map.name, std::uint32_t(map.weights.size()));
                    for (const modeler::Weight& weight : map.weights) out.Weight(indexOf(weight.point), weight.weight);
                }
                break;
        }
    }
    out.Finish();
    return answer.Bytes();
}

}  // namespace import_test
