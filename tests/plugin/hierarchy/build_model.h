// The model of the hierarchy build, written apart from the plug-in (reference/hierarchy),
// over a table of polygons: which Ostrod is whose parent, and the visible hierarchy in the form
// Shape writes it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugin/abi/mesh_edit.h"
#include "reference/hierarchy/ostrod_hierarchy.h"

namespace plugin_test {

struct PolygonRow {
    std::string label;
    TagType type;
    std::vector<int> points;
};

// Each Ostrod's parent by polygon index, -1 at the top level. An Ostrod a ring cut off keeps the
// link it was given.
inline std::map<int, int> ModelParents(const std::vector<PolygonRow>& polygons) {
    std::vector<std::vector<PointId>> points;
    points.reserve(polygons.size());
    for (const PolygonRow& row : polygons) {
        points.emplace_back();
        for (int point : row.points) points.back().push_back(static_cast<PointId>(point));
    }
    std::vector<hierarchy_model::PolygonOutline> outlines;
    for (std::size_t i = 0; i < polygons.size(); ++i) outlines.push_back({polygons[i].type, points[i]});
    const hierarchy_model::OstrodHierarchy hierarchy(outlines);
    std::map<int, int> parent;
    for (std::size_t ostrod = 0; ostrod < hierarchy.Count(); ++ostrod) {
        const std::size_t of = hierarchy.ParentOf(ostrod);
        parent[static_cast<int>(hierarchy.PolygonOf(ostrod))] =
            of == hierarchy_model::OstrodHierarchy::kTop ? -1 : static_cast<int>(hierarchy.PolygonOf(of));
    }
    return parent;
}

// The visible hierarchy, "A(B C) D". The top level in scan order, or in topOrder when given.
inline std::string ModelShape(const std::vector<PolygonRow>& polygons, const std::vector<int>* topOrder = nullptr) {
    std::map<int, int> parent = ModelParents(polygons);
    std::function<std::string(int)> children = [&](int of) {
        std::vector<int> members;
        if (of < 0 && topOrder != nullptr) {
            members = *topOrder;
        } else {
            for (const auto& [i, p] : parent) {
                if (p == of) members.push_back(i);
            }
        }
        std::string text;
        for (int i : members) {
            if (!text.empty()) text += ' ';
            text += polygons[static_cast<std::size_t>(i)].label;
            std::string below = children(i);
            if (!below.empty()) text += "(" + below + ")";
        }
        return text;
    };
    return children(-1);
}

}  // namespace plugin_test
