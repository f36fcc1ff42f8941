// A plain model of drops, written apart from the plug-in's re-parenting: the mesh by point index
// and the rules of an attach, a detach and a top-level reorder written over it, to compare with
// what a drop wrote.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "standins/mesh/mesh.h"
#include "standins/modeler/host.h"
#include "tests/plugin/hierarchy/build_model.h"

namespace plugin_test {

// A mesh by point index: what the tests compare exactly.
struct Flat {
    std::vector<Vec3> points;
    // Each entry indexes into points, or is -1 where FlatOf found no point with the polygon's id.
    std::vector<std::vector<int>> polygons;
};

// Exact on purpose: coordinates have no tolerance, and the order of points and polygons counts.
// The sizes are compared first because std::equal reads as many elements of b as a has.
inline bool operator==(const Flat& a, const Flat& b) {
    auto same = [](const Vec3& p, const Vec3& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    return a.polygons == b.polygons && a.points.size() == b.points.size() &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(), same);
}

inline std::ostream& operator<<(std::ostream& out, const Flat& flat) {
    out << "points";
    for (const Vec3& p : flat.points) out << " " << modeler::FormatPosition(p);
    out << "; polygons";
    for (const auto& polygon : flat.polygons) {
        out << " [";
        for (std::size_t i = 0; i < polygon.size(); ++i) out << (i ? " " : "") << polygon[i];
        out << "]";
    }
    return out;
}

// Point ids become positions in scan order, so two meshes that differ only in their ids come out
// equal. The points must be walked first, since the polygons look their ids up in the map that
// walk fills.
inline Flat FlatOf(const modeler::Mesh& mesh) {
    Flat flat;
    std::map<PointId, int> index;
    for (const modeler::Point& point : mesh.Points()) {
        index[point.id] = static_cast<int>(flat.points.size());
        flat.points.push_back(point.position);
    }
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        std::vector<int> points;
        for (PointId id : polygon.points) points.push_back(index.count(id) ? index[id] : -1);
        flat.polygons.push_back(points);
    }
    return flat;
}

// The mesh by index, with the rules of a drop written plainly over it.
struct Model {
    std::vector<Vec3> points;
    std::vector<PolygonRow> polygons;
    std::vector<int> topOrder;  // as the last rebuild and the reorders since left it

    std::map<int, int> Parents() const { return ModelParents(polygons); }
    void Rebuild() {
        topOrder.clear();
        // The map iterates by ascending polygon index, so this restores scan order and forgets
        // earlier reorders.
        for (const auto& [i, parent] : Parents())
            if (parent == -1) topOrder.push_back(i);
    }
    // Collects children, then their children, through a stack; the result leaves out the starting
    // Ostrod and is in no useful order.
    std::vector<int> Descendants(int of) const {
        std::map<int, int> parents = Parents();
        std::vector<int> found;
        std::vector<int> pending{of};
        while (!pending.empty()) {
            int at = pending.back();
            pending.pop_back();
            for (const auto& [i, parent] : parents) {
                if (parent == at) {
                    found.push_back(i);
                    pending.push_back(i);
                }
            }
        }
        return found;
    }
    void Prune() {
        std::vector<char> used(points.size(), 0);
        for (const PolygonRow& row : polygons)
            for (int p : row.points) used[std::size_t(p)] = 1;
        // With four points of which 1 is unused, renumber becomes {0, -1, 1, 2}. No row picks up a
        // -1, because every point a row names was marked used above.
        std::vector<int> renumber(points.size(), -1);
        std::vector<Vec3> kept;
        for (std::size_t p = 0; p < points.size(); ++p) {
            if (!used[p]) continue;
            renumber[p] = int(kept.size());
            kept.push_back(points[p]);
        }
        points = kept;
        for (PolygonRow& row : polygons)
            for (int& p : row.points) p = renumber[static_cast<std::size_t>(p)];
    }
    // Answers whether the drop reached the mesh.
    bool Drop(int moved, int target, std::int32_t position) {
        if (moved == target) return false;
        std::vector<int> below = Descendants(moved);
        // Hanging an Ostrod below its own descendant would close a ring.
        if (target >= 0 && std::find(below.begin(), below.end(), target) != below.end()) return false;
        bool topLevel = Parents().at(moved) == -1;
        if (topLevel && target < 0) {
            // Erasing first makes position count in the list without the moved entry: {0, 3, 5}
            // with 0 moved to position 1 gives {3, 0, 5}. A negative or too large position means
            // the end.
            topOrder.erase(std::find(topOrder.begin(), topOrder.end(), moved));
            std::size_t at = position == 0 ? 0 : position > 0 ? std::size_t(position) : topOrder.size();
            topOrder.insert(topOrder.begin() + std::ptrdiff_t(std::min(at, topOrder.size())), moved);
            // Only the order changed, so the mesh was not reached.
            return false;
        }
        std::vector<int>& own = polygons[std::size_t(moved)].points;
        if (own.size() < 2 || (target >= 0 && polygons[std::size_t(target)].points.size() < 2)) return false;
        if (target >= 0) {
            const std::vector<int>& parent = polygons[std::size_t(target)].points;
            int tip = parent[1];
            // The start is left out because the parent's tip replaces it. Being a set, it shifts a
            // point shared by several descendants only once.
            std::set<int> translated{own[1]};
            for (int d : below)
                translated.insert(polygons[std::size_t(d)].points.begin(), polygons[std::size_t(d)].points.end());
            for (int p : parent)
                if (translated.count(p)) return false;  // the attach would drag its new parent along
            const Vec3 to = points[std::size_t(tip)], from = points[std::size_t(own[0])];
            // With the parent's tip at x = 2 and the start at x = 5, everything moves by -3, so
            // the moved branch keeps its shape.
            const Vec3 offset{to.x - from.x, to.y - from.y, to.z - from.z};
            for (int p : translated) {
                Vec3& at = points[std::size_t(p)];
                at = Vec3{at.x + offset.x, at.y + offset.y, at.z + offset.z};
            }
            own = {tip, own[1]};
        } else {
            // A detached Ostrod gets its own copy of the start point, in the same place, so it no
            // longer shares the old parent's tip.
            points.push_back(points[std::size_t(own[0])]);
            own = {int(points.size()) - 1, own[1]};
        }
        // A child going to another parent skips this: its old start is the former parent's tip and
        // still in use. Pruning renumbers points, so indices taken earlier are stale afterwards.
        if (topLevel || target < 0) Prune();
        Rebuild();
        return true;
    }
    // Labels and types are dropped, which leaves the form FlatOf gives for a real mesh.
    Flat ToFlat() const {
        Flat flat{points, {}};
        for (const PolygonRow& row : polygons) flat.polygons.push_back(row.points);
        return flat;
    }
};

}  // namespace plugin_test
