// A plain model of the hierarchy build, written apart from the plug-in's: which Ostrod is whose
// parent, and the visible hierarchy in the form Shape writes it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugin/abi/mesh_edit.h"

namespace plugin_test {

struct PolygonRow {
    std::string label;
    TagType type;
    std::vector<int> points;
};

// An Ostrod's parent is the first Ostrod in scan order with a tip (more than one point) at its
// start point. Links are made in scan order, and only between Ostrods that can still reach the top
// level by their parents at that moment: a link that closes a ring cuts the ring, and what hangs
// from it, off the top level for good. Answers each Ostrod's parent index, -1 at the top level.
inline std::map<int, int> ModelParents(const std::vector<PolygonRow>& polygons, TagType ostrodType) {
    std::vector<int> ostrods;
    for (int i = 0; i < static_cast<int>(polygons.size()); ++i) {
        if (polygons[static_cast<std::size_t>(i)].type == ostrodType) ostrods.push_back(i);
    }
    std::map<int, int> parent;
    for (int i : ostrods) parent[i] = -1;
    auto reachesTop = [&](int i) {
        for (std::size_t steps = 0; steps <= ostrods.size(); ++steps) {
            if (parent[i] < 0) return true;
            i = parent[i];
        }
        return false;
    };
    for (int i : ostrods) {
        const auto& points = polygons[static_cast<std::size_t>(i)].points;
        if (points.empty() || !reachesTop(i)) continue;
        int tipOwner = -1;
        for (int j : ostrods) {
            const auto& other = polygons[static_cast<std::size_t>(j)].points;
            if (other.size() > 1 && other[1] == points[0]) {
                tipOwner = j;
                break;
            }
        }
        if (tipOwner >= 0 && reachesTop(tipOwner)) parent[i] = tipOwner;
    }
    return parent;
}

// The visible hierarchy, "A(B C) D". The top level in scan order, or in topOrder when given.
inline std::string ModelShape(const std::vector<PolygonRow>& polygons, TagType ostrodType,
                              const std::vector<int>* topOrder = nullptr) {
    std::map<int, int> parent = ModelParents(polygons, ostrodType);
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
