#include "standins/modeler/host_edit.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "base/problems/located_problem.h"
#include "standins/modeler/host_log.h"

namespace modeler {
namespace {

std::ptrdiff_t Offset(std::size_t at) { return static_cast<std::ptrdiff_t>(at); }

PointInfo PointRecord(PointId id, const Vec3& position) {
    PointInfo info{};
    info.id = id;
    info.position = position;
    return info;
}

}  // namespace

void StopProgram(const std::string& message) {
    std::fprintf(stderr, "host: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

HostEdit::HostEdit(Host* owner, int n, std::shared_ptr<const Mesh> mesh)
    : host(owner), number(n), begin(std::move(mesh)) {}

HostEdit& HostEdit::Enter(EditState state, HostOp op) {
    HostEdit& edit = Of(state);
    const int call = edit.host->Tally(op);
    if (edit.ended)
        StopProgram("edit #" + std::to_string(edit.number) + " was used after its endEdit (" + HostOpName(op) + ")");
    edit.call = call;
    return edit;
}

void HostEdit::Fault(const std::string& message) {
    host->faults_.push_back("edit #" + std::to_string(number) + ": " + message);
}

void HostEdit::Record(Change change) {
    changes.push_back(std::move(change));
    inputs.push_back(host->input_);
}

std::int32_t HostEdit::ScanPoints(PointScanFn callback, void* data, std::int32_t selector) {
    Log(HostOp::ScanPoints, [&] { return " " + std::to_string(selector); });
    // The walk holds the begin state itself, so a callback that removes the point it visits,
    // scans again, or even ends the edit, leaves this walk intact.
    const std::shared_ptr<const Mesh> view = begin;
    for (const Point& point : view->Points()) {
        const PointInfo info = PointRecord(point.id, point.position);
        if (const std::int32_t result = callback(data, &info)) return result;
    }
    return 0;
}

std::int32_t HostEdit::ScanPolygons(PolygonScanFn callback, void* data, std::int32_t selector) {
    Log(HostOp::ScanPolygons, [&] { return " " + std::to_string(selector); });
    // The walk holds the records and the mesh whose lists they point at, so that a callback may
    // even end the edit.
    const std::shared_ptr<const Mesh> view = begin;
    const std::shared_ptr<const PolygonLayout> walked = Layout();
    for (const PolygonInfo& info : walked->records) {
        if (const std::int32_t result = callback(data, &info)) return result;
    }
    return 0;
}

const PointInfo* HostEdit::QueryPoint(PointId id) {
    // A point made by this edit is looked for only when the mesh has no such point: a drop queries
    // every point it moves.
    const Point* point = begin->FindPoint(id);
    const auto made = point != nullptr ? created.end() : created.find(id);
    if (!point && made == created.end()) {
        Log(HostOp::QueryPoint, [&] { return IdArgument(id) + " -> null"; });
        return nullptr;
    }
    pointSlot = point ? PointRecord(id, point->position) : PointRecord(id, made->second);
    Log(HostOp::QueryPoint, [&] { return IdArgument(id) + " -> " + FormatPosition(pointSlot.position); });
    return &pointSlot;
}

const PolygonInfo* HostEdit::QueryPolygon(PolygonId id) {
    // The slot is overwritten on every call, null answers included, so a record kept past the
    // next query shows wrong values instead of quietly staying right.
    polygonSlot = PolygonInfo{};
    const std::size_t place = begin->PlaceOf(id);
    if (place == Mesh::kNone || host->AnswersNull(id, call)) {
        Log(HostOp::QueryPolygon, [&] { return IdArgument(id) + " -> null"; });
        host->KeepAnswer(call, {id, std::nullopt});
        return nullptr;
    }
    polygonSlot = RecordOf(begin->PolygonAt(place));
    Log(HostOp::QueryPolygon, [&] { return IdArgument(id); });
    host->KeepAnswer(call, {id, polygonSlot.pointCount});
    return &polygonSlot;
}

PointId HostEdit::CreatePoint(const Vec3& position) {
    if (!IsFinite(position)) {
        Log(HostOp::CreatePoint, " " + FormatPosition(position) + " -> 0");
        Fault("createPoint at " + FormatPosition(position) + ", which is no position: answered 0");
        return 0;
    }
    const PointId id = host->FailsCreate(call) ? 0 : host->mesh_->ReservePointId();
    Log(HostOp::CreatePoint, " " + FormatPosition(position) + " -> " + std::to_string(id));
    if (id) {
        created[id] = position;
        Record(CreateChange{id, position});
    }
    return id;
}

void HostEdit::RemovePoint(PointId id) {
    Log(HostOp::RemovePoint, IdArgument(id));
    Record(RemoveChange{id});
}

void HostEdit::MovePoint(PointId id, const Vec3& position) {
    Log(HostOp::MovePoint, [&] { return IdArgument(id) + " " + FormatPosition(position); });
    if (!IsFinite(position))
        return Fault("movePoint of point " + std::to_string(id) + " to " + FormatPosition(position) +
                     ", which is no position: change skipped");
    Record(MoveChange{id, position});
}

void HostEdit::SetPolygonPoints(PolygonId id, std::int32_t count, const PointId* points) {
    std::string arguments = IdArgument(id) + " " + std::to_string(count) + " [";
    for (std::int32_t i = 0; points && i < count; ++i) arguments += (i ? ", " : "") + std::to_string(points[i]);
    Log(HostOp::SetPolygonPoints, arguments + "]");
    if (count < 0 || (count > 0 && !points))
        return Fault("setPolygonPoints with count " + std::to_string(count) + " and no points");
    Record(PointsChange{id, std::vector<PointId>(points, points + count)});
}

void HostEdit::SetPolygonTag(PolygonId id, TagType tag, const char* text) {
    Log(HostOp::SetPolygonTag, IdArgument(id) + " " + CodeForLog(tag) + " " + (text ? QuotedForLog(text) : "null"));
    if (!text) return Fault("setPolygonTag with no text");
    Record(TagChange{id, tag, text});
}

const char* HostEdit::GetPolygonTag(PolygonId id, TagType tag) {
    const std::size_t place = begin->PlaceOf(id);
    const char* text = nullptr;
    if (place != Mesh::kNone) {
        const Tags& tags = begin->TagsOf(place);
        if (const auto found = tags.find(tag); found != tags.end()) text = found->second.c_str();
    }
    Log(HostOp::GetPolygonTag,
        [&] { return IdArgument(id) + " " + CodeForLog(tag) + " -> " + (text ? QuotedForLog(text) : "null"); });
    return text;
}

void HostEdit::EndEdit(HostWord zero1, HostWord zero2) {
    Log(HostOp::EndEdit, [&] { return " " + std::to_string(zero1) + " " + std::to_string(zero2); });
    // Once this edit lets go of its begin state, the host's mesh is normally no one else's.
    begin.reset();
    layout.reset();
    Mesh& mesh = host->MeshToChange();
    // Each input's changes are applied as a step of their own, in call order.
    const std::size_t count = changes.size();
    host->lastChanges_ = count;
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first;
        while (end < count && inputs[end] == inputs[first]) ++end;
        // The changes of one input, the whole list when one input made them all.
        std::vector<Change> step = first == 0 && end == count
                                       ? std::move(changes)
                                       : std::vector<Change>(std::make_move_iterator(changes.begin() + Offset(first)),
                                                             std::make_move_iterator(changes.begin() + Offset(end)));
        AppliedChanges applied =
            ApplyChanges(std::move(step), mesh, [this](const std::string& fault) { Fault(fault); });
        host->MendLayout(mesh, applied.listsSet);
        host->KeepStep(inputs[first], std::move(applied));
        first = end;
    }
    // An ended edit stays until the host goes: it keeps no room for changes.
    std::vector<Change>().swap(changes);
    std::vector<int>().swap(inputs);
    ended = true;
    host->open_ = nullptr;
}

}  // namespace modeler
