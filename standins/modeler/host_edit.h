// One edit the host granted: the mesh as it stood at its beginning, the changes it has recorded,
// and the record slots its queries answer in. The host's own, behind the record it hands out.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "standins/modeler/host.h"
#include "standins/modeler/host_changes.h"

namespace modeler {

struct HostEdit {
    Host* const host;
    const int number;
    MeshEdit record{};                  // the one the module is handed
    std::shared_ptr<const Mesh> begin;  // released when the edit ends
    // The begin state's polygons as scans hand them out, laid out at the first polygon scan so
    // that every scan is a plain walk over records; released when the edit ends.
    std::shared_ptr<const PolygonLayout> layout;
    std::unordered_map<PointId, Vec3> created;
    std::vector<Change> changes;
    std::vector<int> inputs;  // the user input each change was made in
    PointInfo pointSlot{};
    PolygonInfo polygonSlot{};
    bool ended = false;
    int call = 0;  // the running operation's call number, counted over the host's life

    HostEdit(Host* owner, int n, std::shared_ptr<const Mesh> mesh);

    // Every operation starts here: counts the call and stops the program on a dead edit.
    static HostEdit& Enter(EditState state, HostOp op);
    // The record's state word is the interface's opaque HostEditState pointer; behind it is always
    // a HostEdit, so the host converts it back and the type is never defined.
    EditState Handle() { return reinterpret_cast<EditState>(this); }
    static HostEdit& Of(EditState state) { return *reinterpret_cast<HostEdit*>(state); }
    // Fills the record with the operations (host_entries.cpp).
    void FillRecord();

    std::int32_t ScanPoints(PointScanFn callback, void* data, std::int32_t selector);
    std::int32_t ScanPolygons(PolygonScanFn callback, void* data, std::int32_t selector);
    const PointInfo* QueryPoint(PointId id);
    const PolygonInfo* QueryPolygon(PolygonId id);
    PointId CreatePoint(const Vec3& position);
    void RemovePoint(PointId id);
    void MovePoint(PointId id, const Vec3& position);
    void SetPolygonPoints(PolygonId id, std::int32_t count, const PointId* points);
    void SetPolygonTag(PolygonId id, TagType tag, const char* text);
    const char* GetPolygonTag(PolygonId id, TagType tag);
    void EndEdit(HostWord zero1, HostWord zero2);

    // The arguments' text is made only when someone reads the log: scans and queries run in the
    // module's innermost loops.
    template <typename Arguments>
    void Log(HostOp op, const Arguments& arguments) const {
        if (!host->Logging()) return;
        if constexpr (std::is_invocable_v<Arguments>)
            host->Log(std::string(HostOpName(op)) + " #" + std::to_string(number) + arguments());
        else host->Log(std::string(HostOpName(op)) + " #" + std::to_string(number) + arguments);
    }
    void Fault(const std::string& message);
    void Record(Change change);

    // Laid out once for the mesh, not once per edit: the host keeps the layout, and mends it as
    // edits change the polygons.
    std::shared_ptr<const PolygonLayout> Layout();
};

// Stops the program with the message: a misuse that cannot be reported and carried on from.
[[noreturn]] void StopProgram(const std::string& message);

// The record of a polygon, its point list read where the mesh holds it.
PolygonInfo RecordOf(const Polygon& polygon);

}  // namespace modeler
