/*
 * Collects a mesh in flat lists and turns the finished draft into the host's mesh. Each polygon
 * records only where its corners and tags start in the shared lists and how many it has. Corners
 * are positions in the draft's point list until ToModel replaces them with the ids the mesh gives
 * out.
 */
#include "platform/importer/mesh_draft.h"

namespace importer {

std::uint32_t MeshDraft::AddPoint(const Vec3& position) {
    points.push_back(position);
    return std::uint32_t(points.size() - 1);
}

void MeshDraft::AddPolygon(TagType type, const std::uint32_t* polygonCorners, std::uint32_t count,
                           std::vector<std::pair<TagType, std::string>> polygonTags) {
    // The record takes the lists' present sizes as its starts, so it must come before they grow:
    // after a triangle and a quad, the next polygon's first corner is 7.
    polygons.push_back(DraftPolygon{type, std::uint32_t(corners.size()), count, std::uint32_t(tags.size()),
                                    std::uint32_t(polygonTags.size())});
    corners.insert(corners.end(), polygonCorners, polygonCorners + count);
    for (auto& tag : polygonTags) tags.push_back(std::move(tag));
}

bool operator==(const DraftPolygon& a, const DraftPolygon& b) {
    return a.type == b.type && a.firstCorner == b.firstCorner && a.cornerCount == b.cornerCount &&
           a.firstTag == b.firstTag && a.tagCount == b.tagCount;
}

ImportedModel ToModel(const MeshDraft& draft) {
    ImportedModel model;
    model.notices = draft.notices;
    model.filesRead = draft.filesRead;
    modeler::Mesh& mesh = model.mesh;
    mesh.MakeRoom(draft.points.size(), draft.polygons.size());
    std::vector<PointId> ids;
    ids.reserve(draft.points.size());
    for (const Vec3& position : draft.points) ids.push_back(mesh.AddPoint(position));
    for (const DraftPolygon& polygon : draft.polygons) {
        std::vector<PointId> points(polygon.cornerCount);
        for (std::uint32_t c = 0; c < polygon.cornerCount; ++c) points[c] = ids[draft.corners[polygon.firstCorner + c]];
        std::map<TagType, std::string> tags;
        // The end hint makes inserting cheap when codes come in ascending order; a repeated code
        // keeps its first text.
        for (std::uint32_t t = 0; t < polygon.tagCount; ++t) tags.insert(tags.end(), draft.tags[polygon.firstTag + t]);
        mesh.AddPolygon(polygon.type, std::move(points), std::move(tags));
    }
    return model;
}

}  // namespace importer
