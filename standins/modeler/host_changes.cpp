/*
 * Applies a list of recorded edit changes to a mesh and keeps enough of what each one replaced to
 * undo them. ApplyChanges walks the list once, asking Alters and WhatItReplaces about the mesh
 * before ApplyChange touches it, since both need the old values. Point removals are gathered
 * during the walk and carried out after it, followed by a sweep that takes points the mesh lacks
 * out of polygon lists. TakeBack works from the resulting AppliedChanges and expects the mesh as
 * ApplyChanges left it.
 */
#include "standins/modeler/host_changes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/problems/located_problem.h"

namespace modeler {
namespace {

// Compares exactly, with no tolerance, so the smallest move counts as a change; 0.0 and -0.0 are
// equal.
bool SamePosition(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// ApplyChanges catches this type and goes on with the next change, so ApplyChange must call it
// before touching the mesh or the removed set.
[[noreturn]] void Missing(const char* what, std::uint32_t id) {
    throw problems::ProblemError(
        problems::LocatedProblem{{},
                                 0,
                                 std::string(what) + " " + std::to_string(id) + " is not in the mesh: change skipped",
                                 problems::kExitFault});
}

}  // namespace

// Judges against the mesh as it stands at the call: a point at x 1 moved to 2 and then back to 1
// alters it twice, since each move is compared with the place the one before left.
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
    // A removed point stays in the mesh until the walk is over, so it has to be treated as absent
    // here: after removing point 7, moving or removing 7 again throws.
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
        // The points named are not checked here; ApplyChanges recounts uses and sweeps out unknown
        // points after the walk.
        mesh.SetPolygonPoints(place, s->points);
    } else if (const auto* t = std::get_if<TagChange>(&change)) {
        const std::size_t place = mesh.PlaceOf(t->polygon);
        if (place == Mesh::kNone) Missing("polygon", t->polygon);
        mesh.SetPolygonTag(place, t->tag, t->text);
    }
}

namespace {

// What the change will replace, read before it is applied; nothing for a move (kept apart) or a
// removal, which the end of the changes takes back whole.
std::optional<AppliedChanges::Replaced> WhatItReplaces(const Change& change, const Mesh& mesh) {
    if (const auto* c = std::get_if<CreateChange>(&change)) return AppliedChanges::Made{c->point};
    if (const auto* s = std::get_if<PointsChange>(&change)) {
        const std::size_t place = mesh.PlaceOf(s->polygon);
        // ApplyChange fails on the same lookup, so a change without a known polygon never reaches
        // the record.
        if (place == Mesh::kNone) return std::nullopt;
        return AppliedChanges::Listed{place, mesh.PointsOf(place).ToVector()};
    }
    if (const auto* t = std::get_if<TagChange>(&change)) {
        const std::size_t place = mesh.PlaceOf(t->polygon);
        if (place == Mesh::kNone) return std::nullopt;
        const Tags& tags = mesh.TagsOf(place);
        const auto tag = tags.find(t->tag);
        // An absent tag is kept as nullopt, which tells TakeBack to remove the tag rather than set
        // a text.
        return AppliedChanges::Tagged{place, t->tag,
                                      tag == tags.end() ? std::nullopt : std::optional<std::string>(tag->second)};
    }
    return std::nullopt;
}

// The point lists of the polygons a sweep will take points out of: those naming a point removed,
// or, when no removed point was still named, those given new lists that name a point the mesh lacks.
std::vector<AppliedChanges::Listed> ListsToSweep(const Mesh& mesh, const std::unordered_set<PointId>& removed,
                                                 bool removedUsed, const std::unordered_set<PolygonId>& listsSet) {
    std::vector<AppliedChanges::Listed> lists;
    // One lacking point is enough to save the whole list: with 5 removed, the list 4, 5, 6 is kept
    // as 4, 5, 6, so it can be put back in its old order.
    const auto keep = [&](std::size_t place, const PointList& points, auto&& lacks) {
        if (std::any_of(points.begin(), points.end(), lacks)) lists.push_back({place, points.ToVector()});
    };
    if (removedUsed) {
        for (std::size_t place = 0; place < mesh.Polygons().size(); ++place)
            keep(place, mesh.PointsOf(place), [&](PointId point) { return removed.contains(point); });
        return lists;
    }
    // Relies on the removals having been carried out already, so that FindPoint answers null for
    // removed points as well as for ones never made.
    for (const PolygonId polygon : listsSet)
        if (const std::size_t place = mesh.PlaceOf(polygon); place != Mesh::kNone)
            keep(place, mesh.PointsOf(place), [&](PointId point) { return mesh.FindPoint(point) == nullptr; });
    return lists;
}

}  // namespace

AppliedChanges ApplyChanges(std::vector<Change> changes, Mesh& mesh,
                            const std::function<void(const std::string&)>& fault) {
    AppliedChanges applied;
    std::unordered_set<PointId> removed;
    std::vector<std::pair<std::size_t, std::vector<PointId>>> before;  // each changed polygon's old points
    // The changes applied are kept in the list itself, those skipped taken out.
    std::size_t kept = 0;
    for (Change& change : changes) {
        const bool alters = Alters(change, mesh);
        std::optional<AppliedChanges::Replaced> replaced = WhatItReplaces(change, mesh);
        const auto* move = std::get_if<MoveChange>(&change);
        const Point* point = move != nullptr ? mesh.FindPoint(move->point) : nullptr;
        // Copied out because ApplyChange overwrites the position that `point` refers to.
        const Vec3 was = point != nullptr ? point->position : Vec3{};
        // Recorded, not thrown on: the plug-in's code is below the edit's end on the stack.
        try {
            ApplyChange(change, mesh, removed);
        } catch (const problems::ProblemError& skipped) {
            if (fault) fault(skipped.Problem().message);
            // Leaves before anything is recorded, so a change naming a missing id does not set
            // `alters`, although Alters answered true for it.
            continue;
        }
        applied.alters = applied.alters || alters;
        // Only the first new list of a polygon saves its old points: for lists A, then B, then C,
        // `before` holds A and a single recount goes from A to C. The get cannot fail, as
        // ApplyChange has just found the polygon. It must run before `replaced` is moved from
        // below.
        if (const auto* s = std::get_if<PointsChange>(&change); s && applied.listsSet.insert(s->polygon).second)
            before.emplace_back(std::get<AppliedChanges::Listed>(*replaced).place,
                                std::get<AppliedChanges::Listed>(*replaced).was);
        if (move != nullptr) applied.moved.push_back({move->point, was});
        if (replaced) applied.replaced.push_back(std::move(*replaced));
        // Closes the gaps left by skipped changes: if the second of three is skipped, the third
        // moves into slot 1 and `kept` ends at 2. The address test avoids moving an element onto
        // itself.
        if (&changes[kept] != &change) changes[kept] = std::move(change);
        ++kept;
    }
    changes.resize(kept);
    applied.changes = std::move(changes);
    // Counted once all points are made, so that a polygon may name a point made after it.
    for (const auto& [place, points] : before) mesh.RecountUses(place, points);
    // Unless a removed point was still named, only a polygon given new points can name a
    // point the mesh lacks.
    const bool removedUsed = mesh.RemovePoints(removed, &applied.removedWeights, &applied.removedPoints);
    // Must come between the removal and the sweep, which would otherwise have already cut the
    // lists to be saved.
    applied.swept = ListsToSweep(mesh, removed, removedUsed, applied.listsSet);
    const auto dropped = removedUsed ? mesh.SweepPolygons() : mesh.SweepPolygons(applied.listsSet);
    for (const auto& [polygon, point] : dropped) {
        if (fault)
            fault("polygon " + std::to_string(polygon) + " used point " + std::to_string(point) +
                  ", which is not in the mesh when the edit ends: taken out of the polygon");
        // HostEdit::EndEdit mends the layout records from this set, so swept polygons must be in
        // it too.
        applied.listsSet.insert(polygon);
    }
    return applied;
}

void TakeBack(const AppliedChanges& applied, Mesh& mesh) {
    for (auto swept = applied.swept.rbegin(); swept != applied.swept.rend(); ++swept)
        mesh.SetPolygonPoints(swept->place, swept->was);
    // Points come back before the moves are undone, because the loop below uses FindPoint's answer
    // without a null test and a point may have been moved and then removed.
    mesh.RestorePoints(applied.removedPoints);
    mesh.RestoreWeights(applied.removedWeights);
    // Newest first, so a point moved from 0 to 1 to 2 is set to 1 and then to 0, its first place.
    for (auto moved = applied.moved.rbegin(); moved != applied.moved.rend(); ++moved)
        mesh.FindPoint(moved->point)->position = moved->was;
    for (auto replaced = applied.replaced.rbegin(); replaced != applied.replaced.rend(); ++replaced) {
        if (const auto* made = std::get_if<AppliedChanges::Made>(&*replaced)) {
            // A point both made and removed by these changes was restored above, and goes again
            // here.
            mesh.RemovePoints({made->point});
        } else if (const auto* listed = std::get_if<AppliedChanges::Listed>(&*replaced)) {
            // Copied before the old list is set, since RecountUses needs the list being replaced.
            const std::vector<PointId> now = mesh.PointsOf(listed->place).ToVector();
            mesh.SetPolygonPoints(listed->place, listed->was);
            mesh.RecountUses(listed->place, now);
        } else if (const auto* tagged = std::get_if<AppliedChanges::Tagged>(&*replaced)) {
            if (tagged->was) mesh.SetPolygonTag(tagged->place, tagged->tag, *tagged->was);
            else mesh.RemovePolygonTag(tagged->place, tagged->tag);
        }
    }
}

// One infinite or NaN coordinate is enough to refuse the position; HostEdit asks this before
// recording a create or a move.
bool IsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace modeler
