// The polygons' records as scans hand them out: one record a polygon, in scan order, each
// pointing at the polygon's point list where the mesh holds it. Laid out once for the mesh and
// kept across edits; an edit that gives polygons new points mends just their records.
#include "standins/modeler/host_edit.h"

#include "base/memory/fresh_memory.h"

namespace modeler {

PolygonInfo RecordOf(const Polygon& polygon) {
    PolygonInfo info{};
    info.id = polygon.id;
    info.pointCount = static_cast<std::int32_t>(polygon.points.size());
    info.points = polygon.points.data();
    info.type = polygon.type;
    return info;
}

std::shared_ptr<const PolygonLayout> HostEdit::Layout() {
    if (!layout) {
        auto made = std::make_shared<PolygonLayout>();
        made->records.reserve(begin->Polygons().size());
        memory::AdviseLargePages(made->records.data(), made->records.capacity() * sizeof(PolygonInfo));
        for (const Polygon& polygon : begin->Polygons()) made->records.push_back(RecordOf(polygon));
        layout = made;
        host->KeepLayout(begin.get(), std::move(made));
    }
    return layout;
}

void Host::KeepLayout(const Mesh* mesh, std::shared_ptr<PolygonLayout> layout) {
    if (mesh != mesh_.get()) return;
    layout_ = std::move(layout);
    layoutMesh_ = mesh;
}

std::shared_ptr<const PolygonLayout> Host::LayoutOfMesh() const {
    return layoutMesh_ == mesh_.get() ? layout_ : nullptr;
}

void Host::MendLayout(const Mesh& mesh, const std::unordered_set<PolygonId>& changed) {
    // A layout still read elsewhere, or laid out for another copy of the mesh, is made again by
    // the next scan.
    if (layoutMesh_ != &mesh || layout_.use_count() > 1) {
        layout_.reset();
        layoutMesh_ = nullptr;
        return;
    }
    for (PolygonId id : changed) {
        if (const std::size_t place = mesh.PlaceOf(id); place != Mesh::kNone)
            layout_->records[place] = RecordOf(mesh.PolygonAt(place));
    }
}

}  // namespace modeler
