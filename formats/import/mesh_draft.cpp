/*
 * Builds the flat draft lists and turns them into the host's mesh or back. A polygon record holds
 * only offsets and counts into the shared corner and tag lists, so those lists may only grow at
 * their ends while records refer to them. Draft corners are positions in the point list, whereas
 * the host names points by id, and each conversion translates between the two.
 */
#include "formats/import/mesh_draft.h"

namespace importer {

std::uint32_t MeshDraft::AddPoint(const Vec3& position) {
    points.push_back(position);
    return std::uint32_t(points.size() - 1);
}

void MeshDraft::AddPolygon(TagType type, const std::uint32_t* polygonCorners, std::uint32_t count,
                           std::vector<std::pair<TagType, std::string>> polygonTags) {
    // The offsets are the list sizes before the appends below: after a triangle, a quad gets
    // firstCorner 3 and cornerCount 4.
    polygons.push_back(DraftPolygon{type, std::uint32_t(corners.size()), count, std::uint32_t(tags.size()),
                                    std::uint32_t(polygonTags.size())});
    // polygonCorners must not point into corners itself, since growing the list could move it.
    corners.insert(corners.end(), polygonCorners, polygonCorners + count);
    for (auto& tag : polygonTags) tags.push_back(std::move(tag));
}

// Offsets count too, so the same triangle stored at firstCorner 0 and at 3 compares unequal.
bool operator==(const DraftPolygon& a, const DraftPolygon& b) {
    return a.type == b.type && a.firstCorner == b.firstCorner && a.cornerCount == b.cornerCount &&
           a.firstTag == b.firstTag && a.tagCount == b.tagCount;
}

ImportedModel ToModel(const MeshDraft& draft) {
    ImportedModel model;
    model.notices = draft.notices;
    model.filesRead = draft.filesRead;
    modeler::Mesh& mesh = model.mesh;
    // The mesh's lists grow once, and a polygon's points go through one list of ids kept for all.
    mesh.MakeRoom(draft.points.size(), draft.polygons.size(), draft.corners.size());
    std::vector<PointId> ids;
    ids.reserve(draft.points.size());
    for (const Vec3& position : draft.points) ids.push_back(mesh.AddPoint(position));
    std::vector<PointId> points;
    for (const DraftPolygon& polygon : draft.polygons) {
        points.resize(polygon.cornerCount);
        // Neither index is checked here: each corner must be below the number of draft points.
        for (std::uint32_t c = 0; c < polygon.cornerCount; ++c) points[c] = ids[draft.corners[polygon.firstCorner + c]];
        const std::size_t place = mesh.PlaceOf(mesh.AddPolygon(polygon.type, std::span<const PointId>(points)));
        for (std::uint32_t t = 0; t < polygon.tagCount; ++t)
            mesh.SetPolygonTag(place, draft.tags[polygon.firstTag + t].first, draft.tags[polygon.firstTag + t].second);
    }
    return model;
}

MeshDraft DraftOfModel(const ImportedModel& model) {
    MeshDraft draft;
    draft.notices = model.notices;
    draft.filesRead = model.filesRead;
    const modeler::Mesh& mesh = model.mesh;
    for (const modeler::Point& point : mesh.Points()) draft.AddPoint(point.position);
    std::vector<std::uint32_t> corners;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        corners.clear();
        // The pointer's distance from the list's start is the point's index, which holds only for
        // an id of this mesh.
        for (PointId id : polygon.points) corners.push_back(std::uint32_t(mesh.FindPoint(id) - mesh.Points().data()));
        draft.AddPolygon(polygon.type, corners.data(), std::uint32_t(corners.size()),
                         {polygon.tags.begin(), polygon.tags.end()});
    }
    return draft;
}

}  // namespace importer
