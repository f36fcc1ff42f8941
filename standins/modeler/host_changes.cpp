#include "standins/modeler/host_changes.h"

#include <cmath>
#include <string>

#include "base/problems/located_problem.h"

namespace modeler {
namespace {

bool SamePosition(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

[[noreturn]] void Missing(const char* what, std::uint32_t id) {
    throw problems::ProblemError(
        problems::LocatedProblem{{},
                                 0,
                                 std::string(what) + " " + std::to_string(id) + " is not in the mesh: change skipped",
                                 problems::kExitFault});
}

}  // namespace

bool Alters(const Change& change, const Mesh& mesh) {
    if (const auto* m = std::get_if<MoveChange>(&change)) {
        const Point* point = mesh.FindPoint(m->point);
        return point == nullptr || !SamePosition(point->position, m->position);
    }
    if (const auto* s = std::get_if<PointsChange>(&change)) {
        const std::size_t place = mesh.PlaceOf(s->polygon);
        return place == Mesh::kNone || !(mesh.PointsOf(place) == s->points);
    }
    if (const auto* t = std::get_if<TagChange>(&change)) {
        const std::size_t place = mesh.PlaceOf(t->polygon);
        if (place == Mesh::kNone) return true;
        const Tags& tags = mesh.TagsOf(place);
        const auto tag = tags.find(t->tag);
        return tag == tags.end() || tag->second != t->text;
    }
    return true;  // a point made or removed
}

void ApplyChange(const Change& change, Mesh& mesh, std::unordered_set<PointId>& removed) {
    const auto point = [&](PointId id) { return removed.contains(id) ? nullptr : mesh.FindPoint(id); };
    if (const auto* c = std::get_if<CreateChange>(&change)) {
        mesh.InsertPoint(c->point, c->position);
    } else if (const auto* m = std::get_if<MoveChange>(&change)) {
        Point* p = point(m->point);
        if (!p) Missing("moved point", m->point);
        p->position = m->position;
    } else if (const auto* r = std::get_if<RemoveChange>(&change)) {
        if (!point(r->point)) Missing("removed point", r->point);
        removed.insert(r->point);
    } else if (const auto* s = std::get_if<PointsChange>(&change)) {
        const std::size_t place = mesh.PlaceOf(s->polygon);
        if (place == Mesh::kNone) Missing("polygon", s->polygon);
        mesh.SetPolygonPoints(place, s->points);
    } else if (const auto* t = std::get_if<TagChange>(&change)) {
        const std::size_t place = mesh.PlaceOf(t->polygon);
        if (place == Mesh::kNone) Missing("polygon", t->polygon);
        mesh.SetPolygonTag(place, t->tag, t->text);
    }
}

bool IsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace modeler
