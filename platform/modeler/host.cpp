#include "platform/modeler/host.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace modeler {
namespace {

Host* g_currentHost = nullptr;

constexpr const char* kOpNames[kHostOpCount] = {
    "beginEdit",   "endEdit",     "scanPoints", "scanPolygons",     "queryPoint",    "queryPolygon",
    "createPoint", "removePoint", "movePoint",  "setPolygonPoints", "setPolygonTag", "getPolygonTag",
};

[[noreturn]] void Stop(const std::string& message) {
    std::fprintf(stderr, "host: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string Exact(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Quoted(const char* text) {
    std::string out = "\"";
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == '"' || *c == '\\') {
            out += '\\';
            out += char(*c);
        } else if (*c < 0x20 || *c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(*c));
            out += escaped;
        } else {
            out += char(*c);
        }
    }
    return out + "\"";
}

std::string Code(TagType tag) {
    const std::string text = TagText(tag);
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", unsigned(tag));
            return hex;
        }
    }
    return text;
}

// What an edit will do to the mesh when it ends, one entry per changing call.
struct CreateChange {
    PointId point;
    Vec3 position;
};
struct MoveChange {
    PointId point;
    Vec3 position;
};
struct RemoveChange {
    PointId point;
};
struct PointsChange {
    PolygonId polygon;
    std::vector<PointId> points;
};
struct TagChange {
    PolygonId polygon;
    TagType tag;
    std::string text;
};
using Change = std::variant<CreateChange, MoveChange, RemoveChange, PointsChange, TagChange>;

std::string Id(std::uint32_t id) { return " " + std::to_string(id); }

bool SamePosition(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Whether applying the change to the mesh would make it differ: setting what is already there
// does not. A point or polygon the mesh lacks counts as a difference, to be on the safe side.
bool Alters(const Change& change, const Mesh& mesh) {
    if (const auto* m = std::get_if<MoveChange>(&change)) {
        const Point* point = mesh.FindPoint(m->point);
        return point == nullptr || !SamePosition(point->position, m->position);
    }
    if (const auto* s = std::get_if<PointsChange>(&change)) {
        const Polygon* polygon = mesh.FindPolygon(s->polygon);
        return polygon == nullptr || polygon->points != s->points;
    }
    if (const auto* t = std::get_if<TagChange>(&change)) {
        const Polygon* polygon = mesh.FindPolygon(t->polygon);
        if (polygon == nullptr) return true;
        const auto tag = polygon->tags.find(t->tag);
        return tag == polygon->tags.end() || tag->second != t->text;
    }
    return true;  // a point made or removed
}
// A point at infinity or at NaN is no place in the mesh, and no mesh file could hold it.
bool IsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

const char* HostOpName(HostOp op) { return kOpNames[std::size_t(op)]; }

std::string FormatPosition(const Vec3& p) { return "(" + Exact(p.x) + ", " + Exact(p.y) + ", " + Exact(p.z) + ")"; }

// One edit: the mesh as it stood at its beginning, the changes it has recorded, and the record
// slots its queries answer in. The host's trampolines below come straight here.
struct HostEdit {
    Host* const host;
    const int number;
    MeshEdit record{};                  // the one the module is handed
    std::shared_ptr<const Mesh> begin;  // released when the edit ends
    // The begin state's polygons as scans hand them out, laid out at the first polygon scan so
    // that every scan is a plain walk over records; released when the edit ends.
    std::shared_ptr<const std::vector<PolygonInfo>> polygonRecords;
    std::unordered_map<PointId, Vec3> created;
    std::vector<Change> changes;
    PointInfo pointSlot{};
    PolygonInfo polygonSlot{};
    bool ended = false;
    int call = 0;  // the running operation's call number, counted over the host's life

    HostEdit(Host* owner, int n, std::shared_ptr<const Mesh> mesh) : host(owner), number(n), begin(std::move(mesh)) {}

    // Every operation starts here: counts the call and stops the program on a dead edit.
    static HostEdit& Enter(EditState state, HostOp op) {
        HostEdit& edit = Of(state);
        const int call = edit.host->Tally(op);
        if (edit.ended)
            Stop("edit #" + std::to_string(edit.number) + " was used after its endEdit (" + HostOpName(op) + ")");
        edit.call = call;
        return edit;
    }

    // The record's state word is the interface's opaque HostEditState pointer; behind it is always
    // a HostEdit, so the host converts it back and the type is never defined.
    EditState Handle() { return reinterpret_cast<EditState>(this); }
    static HostEdit& Of(EditState state) { return *reinterpret_cast<HostEdit*>(state); }

    std::int32_t ScanPoints(PointScanFn callback, void* data, std::int32_t selector) {
        Log(HostOp::ScanPoints, [&] { return " " + std::to_string(selector); });
        // The walk holds the begin state itself, so a callback that removes the point it visits,
        // scans again, or even ends the edit, leaves this walk intact.
        const std::shared_ptr<const Mesh> view = begin;
        for (const Point& point : view->Points()) {
            const PointInfo info = InfoOf(point.id, point.position);
            if (const std::int32_t result = callback(data, &info)) return result;
        }
        return 0;
    }

    std::int32_t ScanPolygons(PolygonScanFn callback, void* data, std::int32_t selector) {
        Log(HostOp::ScanPolygons, [&] { return " " + std::to_string(selector); });
        // The records point into the begin state: the walk holds both.
        const std::shared_ptr<const Mesh> view = begin;
        const std::shared_ptr<const std::vector<PolygonInfo>> records = PolygonRecords();
        for (const PolygonInfo& info : *records) {
            if (const std::int32_t result = callback(data, &info)) return result;
        }
        return 0;
    }

    const PointInfo* QueryPoint(PointId id) {
        const Point* point = begin->FindPoint(id);
        const auto made = created.find(id);
        if (!point && made == created.end()) {
            Log(HostOp::QueryPoint, [&] { return Id(id) + " -> null"; });
            return nullptr;
        }
        pointSlot = point ? InfoOf(id, point->position) : InfoOf(id, made->second);
        Log(HostOp::QueryPoint, [&] { return Id(id) + " -> " + FormatPosition(pointSlot.position); });
        return &pointSlot;
    }

    const PolygonInfo* QueryPolygon(PolygonId id) {
        // The slot is overwritten on every call, null answers included, so a record kept past the
        // next query shows wrong values instead of quietly staying right.
        polygonSlot = PolygonInfo{};
        const Polygon* polygon = begin->FindPolygon(id);
        if (!polygon || host->nullPolygons_.contains(id) || host->nullPolygonCalls_.contains(call)) {
            Log(HostOp::QueryPolygon, [&] { return Id(id) + " -> null"; });
            return nullptr;
        }
        polygonSlot = InfoOf(*polygon);
        Log(HostOp::QueryPolygon, [&] { return Id(id); });
        return &polygonSlot;
    }

    PointId CreatePoint(const Vec3& position) {
        if (!IsFinite(position)) {
            Log(HostOp::CreatePoint, " " + FormatPosition(position) + " -> 0");
            Fault("createPoint at " + FormatPosition(position) + ", which is no position: answered 0");
            return 0;
        }
        const PointId id = host->failedCreates_.contains(call) ? 0 : host->mesh_->ReservePointId();
        Log(HostOp::CreatePoint, " " + FormatPosition(position) + " -> " + std::to_string(id));
        if (id) {
            created[id] = position;
            changes.emplace_back(CreateChange{id, position});
        }
        return id;
    }

    void RemovePoint(PointId id) {
        Log(HostOp::RemovePoint, Id(id));
        changes.emplace_back(RemoveChange{id});
    }

    void MovePoint(PointId id, const Vec3& position) {
        Log(HostOp::MovePoint, [&] { return Id(id) + " " + FormatPosition(position); });
        if (!IsFinite(position))
            return Fault("movePoint of point " + std::to_string(id) + " to " + FormatPosition(position) +
                         ", which is no position: change skipped");
        changes.emplace_back(MoveChange{id, position});
    }

    void SetPolygonPoints(PolygonId id, std::int32_t count, const PointId* points) {
        std::string arguments = Id(id) + " " + std::to_string(count) + " [";
        for (std::int32_t i = 0; points && i < count; ++i) arguments += (i ? ", " : "") + std::to_string(points[i]);
        Log(HostOp::SetPolygonPoints, arguments + "]");
        if (count < 0 || (count > 0 && !points))
            return Fault("setPolygonPoints with count " + std::to_string(count) + " and no points");
        changes.emplace_back(PointsChange{id, std::vector<PointId>(points, points + count)});
    }

    void SetPolygonTag(PolygonId id, TagType tag, const char* text) {
        Log(HostOp::SetPolygonTag, Id(id) + " " + Code(tag) + " " + (text ? Quoted(text) : "null"));
        if (!text) return Fault("setPolygonTag with no text");
        changes.emplace_back(TagChange{id, tag, text});
    }

    const char* GetPolygonTag(PolygonId id, TagType tag) {
        const Polygon* polygon = begin->FindPolygon(id);
        const auto found = polygon ? polygon->tags.find(tag) : std::map<TagType, std::string>::const_iterator{};
        const char* text = polygon && found != polygon->tags.end() ? found->second.c_str() : nullptr;
        Log(HostOp::GetPolygonTag, [&] { return Id(id) + " " + Code(tag) + " -> " + (text ? Quoted(text) : "null"); });
        return text;
    }

    void EndEdit(HostWord zero1, HostWord zero2) {
        Log(HostOp::EndEdit, [&] { return " " + std::to_string(zero1) + " " + std::to_string(zero2); });
        // Once this edit lets go of its begin state, the host's mesh is normally no one else's.
        begin.reset();
        polygonRecords.reset();
        Mesh& mesh = host->MeshToChange();
        std::unordered_set<PointId> removed;
        std::unordered_set<PolygonId> pointsSet;
        for (const Change& change : changes) {
            if (!host->meshAltered_ && Alters(change, mesh)) host->meshAltered_ = true;
            Apply(change, mesh, removed);
            if (const auto* s = std::get_if<PointsChange>(&change)) pointsSet.insert(s->polygon);
        }
        mesh.RemovePoints(removed);
        // Without a removal, only a polygon given new points can name a point the mesh lacks.
        for (const auto& [polygon, point] : removed.empty() ? mesh.SweepPolygons(pointsSet) : mesh.SweepPolygons())
            Fault("polygon " + std::to_string(polygon) + " used point " + std::to_string(point) +
                  ", which is not in the mesh when the edit ends: taken out of the polygon");
        changes.clear();
        ended = true;
        host->open_ = nullptr;
    }

    // The arguments' text is made only when someone reads the log: scans and queries run in the
    // module's innermost loops.
    template <typename Arguments>
    void Log(HostOp op, const Arguments& arguments) const {
        if (!host->Logging()) return;
        if constexpr (std::is_invocable_v<Arguments>)
            host->Log(std::string(HostOpName(op)) + " #" + std::to_string(number) + arguments());
        else host->Log(std::string(HostOpName(op)) + " #" + std::to_string(number) + arguments);
    }

    void Fault(const std::string& message) {
        host->faults_.push_back("edit #" + std::to_string(number) + ": " + message);
    }

    static PointInfo InfoOf(PointId id, const Vec3& position) {
        PointInfo info{};
        info.id = id;
        info.position = position;
        return info;
    }

    static PolygonInfo InfoOf(const Polygon& polygon) {
        PolygonInfo info{};
        info.id = polygon.id;
        info.pointCount = static_cast<std::int32_t>(polygon.points.size());
        info.points = polygon.points.data();
        info.type = polygon.type;
        return info;
    }

    std::shared_ptr<const std::vector<PolygonInfo>> PolygonRecords() {
        if (!polygonRecords) {
            auto records = std::make_shared<std::vector<PolygonInfo>>();
            records->reserve(begin->Polygons().size());
            for (const Polygon& polygon : begin->Polygons()) records->push_back(InfoOf(polygon));
            polygonRecords = std::move(records);
        }
        return polygonRecords;
    }

    void Apply(const Change& change, Mesh& mesh, std::unordered_set<PointId>& removed) {
        const auto point = [&](PointId id) { return removed.contains(id) ? nullptr : mesh.FindPoint(id); };
        const auto missing = [&](const char* what, std::uint32_t id) {
            Fault(std::string(what) + " " + std::to_string(id) + " is not in the mesh: change skipped");
        };
        if (const auto* c = std::get_if<CreateChange>(&change)) {
            mesh.InsertPoint(c->point, c->position);
        } else if (const auto* m = std::get_if<MoveChange>(&change)) {
            if (Point* p = point(m->point)) p->position = m->position;
            else missing("moved point", m->point);
        } else if (const auto* r = std::get_if<RemoveChange>(&change)) {
            if (point(r->point)) removed.insert(r->point);
            else missing("removed point", r->point);
        } else if (const auto* s = std::get_if<PointsChange>(&change)) {
            if (Polygon* polygon = mesh.FindPolygon(s->polygon)) polygon->points = s->points;
            else missing("polygon", s->polygon);
        } else if (const auto* t = std::get_if<TagChange>(&change)) {
            if (Polygon* polygon = mesh.FindPolygon(t->polygon)) polygon->tags[t->tag] = t->text;
            else missing("polygon", t->polygon);
        }
    }
};

namespace {

// The record's slots: each counts its call, then hands it to the edit behind the state word.
void HOST_CALL EndEditEntry(EditState state, HostWord zero1, HostWord zero2) {
    HostEdit::Enter(state, HostOp::EndEdit).EndEdit(zero1, zero2);
}
std::int32_t HOST_CALL ScanPointsEntry(EditState state, PointScanFn callback, void* data, std::int32_t selector) {
    return HostEdit::Enter(state, HostOp::ScanPoints).ScanPoints(callback, data, selector);
}
std::int32_t HOST_CALL ScanPolygonsEntry(EditState state, PolygonScanFn callback, void* data, std::int32_t selector) {
    return HostEdit::Enter(state, HostOp::ScanPolygons).ScanPolygons(callback, data, selector);
}
const PointInfo* HOST_CALL QueryPointEntry(EditState state, PointId id) {
    return HostEdit::Enter(state, HostOp::QueryPoint).QueryPoint(id);
}
const PolygonInfo* HOST_CALL QueryPolygonEntry(EditState state, PolygonId id) {
    return HostEdit::Enter(state, HostOp::QueryPolygon).QueryPolygon(id);
}
PointId HOST_CALL CreatePointEntry(EditState state, const Vec3* position) {
    return HostEdit::Enter(state, HostOp::CreatePoint).CreatePoint(*position);
}
void HOST_CALL RemovePointEntry(EditState state, PointId id) {
    HostEdit::Enter(state, HostOp::RemovePoint).RemovePoint(id);
}
void HOST_CALL MovePointEntry(EditState state, PointId id, const Vec3* position) {
    HostEdit::Enter(state, HostOp::MovePoint).MovePoint(id, *position);
}
void HOST_CALL SetPolygonPointsEntry(EditState state, PolygonId id, std::int32_t count, const PointId* points) {
    HostEdit::Enter(state, HostOp::SetPolygonPoints).SetPolygonPoints(id, count, points);
}
void HOST_CALL SetPolygonTagEntry(EditState state, PolygonId id, TagType tag, const char* text) {
    HostEdit::Enter(state, HostOp::SetPolygonTag).SetPolygonTag(id, tag, text);
}
const char* HOST_CALL GetPolygonTagEntry(EditState state, PolygonId id, TagType tag) {
    return HostEdit::Enter(state, HostOp::GetPolygonTag).GetPolygonTag(id, tag);
}

}  // namespace

Host::Host(Mesh mesh) : mesh_(std::make_shared<Mesh>(std::move(mesh))) { context_.beginEdit = &Host::BeginEditEntry; }

Mesh& Host::MeshToChange() {
    if (mesh_.use_count() > 1) mesh_ = std::make_shared<Mesh>(*mesh_);
    return *mesh_;
}

Host::~Host() {
    if (g_currentHost == this) g_currentHost = nullptr;
}

// Scopes nest like a stack, so they must end in the reverse order of their creation.
Host::Scope::Scope(Host& host) : previous_(g_currentHost) { g_currentHost = &host; }
Host::Scope::~Scope() { g_currentHost = previous_; }

int Host::OpenEdit() const { return open_ ? open_->number : 0; }

bool Host::MeshChanged() const {
    if (meshAltered_) return true;
    if (!open_ || !open_->begin) return false;
    for (const Change& change : open_->changes)
        if (Alters(change, *open_->begin)) return true;
    return false;
}

void Host::Log(const std::string& line) const {
    if (log_) log_(line);
}

MeshEdit* HOST_CALL Host::BeginEditEntry(HostWord zero1, HostWord zero2, std::int32_t mode) {
    if (!g_currentHost) Stop("beginEdit was called while no command runs");
    return g_currentHost->BeginEdit(zero1, zero2, mode);
}

MeshEdit* Host::BeginEdit(HostWord zero1, HostWord zero2, std::int32_t mode) {
    const int call = Tally(HostOp::BeginEdit);
    const std::string line =
        "beginEdit " + std::to_string(zero1) + " " + std::to_string(zero2) + " " + std::to_string(mode);
    if (open_ || refusedEdits_.contains(call)) {
        Log(line + " -> null");
        return nullptr;
    }
    edits_.push_back(std::make_unique<HostEdit>(this, int(edits_.size()) + 1, mesh_));
    HostEdit& edit = *edits_.back();
    edit.record.state = edit.Handle();
    edit.record.endEdit = &EndEditEntry;
    edit.record.scanPoints = &ScanPointsEntry;
    edit.record.scanPolygons = &ScanPolygonsEntry;
    edit.record.queryPoint = &QueryPointEntry;
    edit.record.queryPolygon = &QueryPolygonEntry;
    edit.record.createPoint = &CreatePointEntry;
    edit.record.removePoint = &RemovePointEntry;
    edit.record.movePoint = &MovePointEntry;
    edit.record.setPolygonPoints = &SetPolygonPointsEntry;
    edit.record.setPolygonTag = &SetPolygonTagEntry;
    edit.record.getPolygonTag = &GetPolygonTagEntry;
    open_ = &edit;
    Log(line + " -> #" + std::to_string(edit.number));
    return &edit.record;
}

}  // namespace modeler
