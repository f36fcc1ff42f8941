// A mesh as the import makes it, before the host holds it: flat lists that are cheap to fill,
// to send from the child process and to take back, made into the host's mesh once, at the end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/import/imported_model.h"

namespace importer {

struct DraftPolygon {
    TagType type;
    std::uint32_t firstCorner;  // into MeshDraft::corners
    std::uint32_t cornerCount;
    std::uint32_t firstTag;  // into MeshDraft::tags
    std::uint32_t tagCount;
};

struct MeshDraft {
    std::vector<Vec3> points;
    std::vector<std::uint32_t> corners;  // point indices
    std::vector<DraftPolygon> polygons;
    std::vector<std::pair<TagType, std::string>> tags;  // each polygon's in code order
    std::vector<std::string> notices;
    std::vector<std::string> filesRead;  // by the import, the model among them: none may be replaced

    std::uint32_t AddPoint(const Vec3& position);
    // Corners are point indices; tags must be in code order.
    void AddPolygon(TagType type, const std::uint32_t* corners, std::uint32_t count,
                    std::vector<std::pair<TagType, std::string>> polygonTags = {});
};

bool operator==(const DraftPolygon& a, const DraftPolygon& b);

// The host's mesh of it: points, then polygons, in the draft's order.
ImportedModel ToModel(const MeshDraft& draft);
// The draft a model is made of: ToModel's other way, for a model that names only its own points.
MeshDraft DraftOfModel(const ImportedModel& model);

}  // namespace importer
