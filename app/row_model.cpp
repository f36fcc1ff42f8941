/*
 * Works out, once, which row each Ostrod takes in a fully open tree, and answers lookups by
 * polygon id from the result. The constructor gathers the Ostrods in scan order, takes depth and
 * parent from the hierarchy, groups children by parent and walks them depth first to number the
 * rows. Lookups go through Find, which turns an id into an index into ostrods_. Nothing is updated
 * later, so a changed mesh needs a new model.
 */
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
            ostrods_.push_back({polygon.id});
        }
        ++place;
    }
    const hierarchy_model::OstrodHierarchy hierarchy(outlines);
    // Each Ostrod's children in scan order, listed one parent after another (the top level as the
    // children of parent `count`), then the rows in display order: each Ostrod, then its children's.
    const std::size_t count = ostrods_.size();
    // Slot parent + 1 first counts that parent's children; the running sum then turns counts into
    // starts. With count 3 and Ostrods 1 and 2 under 0, the counts {0,2,0,0,1} become {0,2,2,2,3},
    // and children becomes {1,2,0}.
    std::vector<std::int32_t> firstChild(count + 2, 0);
    for (std::size_t at = 0; at < count; ++at) {
        // Skipped Ostrods keep depth, row and parent at -1; the fill loop below recognises them by
        // that depth.
        if (!hierarchy.Shown(at)) continue;
        ostrods_[at].depth = static_cast<int>(*hierarchy.DepthOf(at));
        const std::size_t parent = hierarchy.ParentOf(at);
        const bool top = parent == hierarchy_model::OstrodHierarchy::kTop;
        ostrods_[at].parent = top ? -1 : static_cast<std::int32_t>(parent);
        ++firstChild[(top ? count : parent) + 1];
    }
    for (std::size_t parent = 1; parent < firstChild.size(); ++parent) firstChild[parent] += firstChild[parent - 1];
    std::vector<std::int32_t> children(static_cast<std::size_t>(firstChild.back()));
    // A separate write position per parent, because pushChildren still needs the starts in
    // firstChild unchanged.
    std::vector<std::int32_t> filled(firstChild.begin(), firstChild.end() - 1);
    for (std::size_t at = 0; at < count; ++at) {
        if (ostrods_[at].depth < 0) continue;
        const std::size_t parent = ostrods_[at].parent < 0 ? count : static_cast<std::size_t>(ostrods_[at].parent);
        children[static_cast<std::size_t>(filled[parent]++)] = static_cast<std::int32_t>(at);
    }
    const auto pushChildren = [&](std::vector<std::int32_t>& waiting, std::size_t parent) {
        // Pushed last to first, so that the first child is popped next and its whole subtree is
        // numbered before its siblings.
        for (std::int32_t at = firstChild[parent + 1]; at-- > firstChild[parent];)
            waiting.push_back(children[static_cast<std::size_t>(at)]);
    };
    int row = 0;
    std::vector<std::int32_t> waiting;
    pushChildren(waiting, count);
    while (!waiting.empty()) {
        const std::int32_t at = waiting.back();
        waiting.pop_back();
        ostrods_[static_cast<std::size_t>(at)].row = row++;
        pushChildren(waiting, static_cast<std::size_t>(at));
    }
}

std::int32_t RowModel::Find(PolygonId polygon) const {
    // The place comes from the id alone, so the size check keeps ids beyond the scanned polygons
    // out of byPlace_.
    const std::size_t place = modeler::Mesh::PlaceOfId(polygon);
    return place < byPlace_.size() ? byPlace_[place] : -1;
}

int RowModel::RowOf(PolygonId polygon) const {
    const std::int32_t at = Find(polygon);
    return at >= 0 ? ostrods_[static_cast<std::size_t>(at)].row : -1;
}

int RowModel::DepthOf(PolygonId polygon) const {
    const std::int32_t at = Find(polygon);
    return at >= 0 ? ostrods_[static_cast<std::size_t>(at)].depth : -1;
}

PolygonId RowModel::ParentOf(PolygonId polygon) const {
    const std::int32_t at = Find(polygon);
    if (at < 0 || ostrods_[static_cast<std::size_t>(at)].parent < 0) return 0;
    return ostrods_[static_cast<std::size_t>(ostrods_[static_cast<std::size_t>(at)].parent)].polygon;
}

std::string RowModel::NameOf(const modeler::Mesh& mesh, PolygonId polygon) const {
    const std::int32_t at = Find(polygon);
    const std::size_t place = mesh.PlaceOf(polygon);
    if (at < 0 || place == modeler::Mesh::kNone) return {};
    const modeler::Tags& tags = mesh.TagsOf(place);
    const auto name = tags.find(kNameTag);
    // The number counts hidden Ostrods too, so it can differ from the row.
    return hierarchy_model::ShownName(name != tags.end() ? &name->second : nullptr, static_cast<std::size_t>(at) + 1);
}

std::string RowModel::UnnamedNameOf(PolygonId polygon) const {
    const std::int32_t at = Find(polygon);
    return at >= 0 ? hierarchy_model::ShownName(nullptr, static_cast<std::size_t>(at) + 1) : std::string();
}

}  // namespace app
