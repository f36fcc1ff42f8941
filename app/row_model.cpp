#include "app/row_model.h"

#include "plugin/abi/ostrod_vocabulary.h"
#include "reference/hierarchy/ostrod_hierarchy.h"

namespace app {

RowModel::RowModel(const modeler::Mesh& mesh) {
    // The hierarchy is the Ostrods' alone, so it is given only them, in scan order.
    const modeler::PolygonRange polygons = mesh.Polygons();
    std::vector<hierarchy_model::PolygonOutline> outlines;
    byPlace_.assign(polygons.size(), -1);
    std::size_t place = 0;
    for (const modeler::Polygon& polygon : polygons) {
        if (polygon.type == kOstrodType) {
            byPlace_[place] = static_cast<std::int32_t>(ostrods_.size());
            outlines.push_back({polygon.type, polygon.points});
            const auto name = polygon.tags.find(kNameTag);
            const std::size_t ordinal = ostrods_.size() + 1;
            ostrods_.push_back(
                {polygon.id, -1, -1, -1, ordinal,
                 hierarchy_model::ShownName(name != polygon.tags.end() ? &name->second : nullptr, ordinal)});
        }
        ++place;
    }
    const hierarchy_model::OstrodHierarchy hierarchy(outlines);
    // Children in scan order, then the rows in display order: each Ostrod, then its children's rows.
    const std::size_t count = ostrods_.size();
    std::vector<std::vector<std::int32_t>> children(count);
    std::vector<std::int32_t> top;
    for (std::size_t at = 0; at < count; ++at) {
        if (!hierarchy.Shown(at)) continue;
        ostrods_[at].depth = static_cast<int>(*hierarchy.DepthOf(at));
        const std::size_t parent = hierarchy.ParentOf(at);
        ostrods_[at].parent = parent == hierarchy_model::OstrodHierarchy::kTop ? -1 : static_cast<std::int32_t>(parent);
        (parent == hierarchy_model::OstrodHierarchy::kTop ? top : children[parent])
            .push_back(static_cast<std::int32_t>(at));
    }
    int row = 0;
    std::vector<std::int32_t> waiting(top.rbegin(), top.rend());
    while (!waiting.empty()) {
        const std::int32_t at = waiting.back();
        waiting.pop_back();
        ostrods_[static_cast<std::size_t>(at)].row = row++;
        const std::vector<std::int32_t>& below = children[static_cast<std::size_t>(at)];
        waiting.insert(waiting.end(), below.rbegin(), below.rend());
    }
}

const RowModel::Ostrod* RowModel::Find(PolygonId polygon) const {
    const std::size_t place = modeler::Mesh::PlaceOfId(polygon);
    if (place >= byPlace_.size() || byPlace_[place] < 0) return nullptr;
    return &ostrods_[static_cast<std::size_t>(byPlace_[place])];
}

int RowModel::RowOf(PolygonId polygon) const {
    const Ostrod* ostrod = Find(polygon);
    return ostrod != nullptr ? ostrod->row : -1;
}

PolygonId RowModel::ParentOf(PolygonId polygon) const {
    const Ostrod* ostrod = Find(polygon);
    return ostrod != nullptr && ostrod->parent >= 0 ? ostrods_[static_cast<std::size_t>(ostrod->parent)].polygon : 0;
}

int RowModel::DepthOf(PolygonId polygon) const {
    const Ostrod* ostrod = Find(polygon);
    return ostrod != nullptr ? ostrod->depth : -1;
}

std::string RowModel::UnnamedNameOf(PolygonId polygon) const {
    const Ostrod* ostrod = Find(polygon);
    return ostrod != nullptr ? hierarchy_model::ShownName(nullptr, ostrod->ordinal) : std::string();
}

std::string RowModel::NameOf(PolygonId polygon) const {
    const Ostrod* ostrod = Find(polygon);
    return ostrod != nullptr ? ostrod->name : std::string();
}

}  // namespace app
