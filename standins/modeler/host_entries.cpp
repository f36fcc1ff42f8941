// The record's slots: each counts its call, then hands it to the edit behind the state word.
#include "standins/modeler/host_edit.h"

namespace modeler {
namespace {

// Enter stops the program if the edit has already ended, so a second endEdit never reaches the
// method.
void HOST_CALL EndEditEntry(EditState state, HostWord zero1, HostWord zero2) {
    HostEdit::Enter(state, HostOp::EndEdit).EndEdit(zero1, zero2);
}
std::int32_t HOST_CALL ScanPointsEntry(EditState state, PointScanFn callback, void* data, std::int32_t selector) {
    return HostEdit::Enter(state, HostOp::ScanPoints).ScanPoints(callback, data, selector);
}
std::int32_t HOST_CALL ScanPolygonsEntry(EditState state, PolygonScanFn callback, void* data, std::int32_t selector) {
    return HostEdit::Enter(state, HostOp::ScanPolygons).ScanPolygons(callback, data, selector);
}
// The answer sits in the edit's single point slot, so the next successful query overwrites it. It
// gives the position at the edit's beginning, or where this edit created the point, not later
// moves.
const PointInfo* HOST_CALL QueryPointEntry(EditState state, PointId id) {
    return HostEdit::Enter(state, HostOp::QueryPoint).QueryPoint(id);
}
const PolygonInfo* HOST_CALL QueryPolygonEntry(EditState state, PolygonId id) {
    return HostEdit::Enter(state, HostOp::QueryPolygon).QueryPolygon(id);
}
// The pointer is read here, ahead of CreatePoint's finite check, so it must not be null.
PointId HOST_CALL CreatePointEntry(EditState state, const Vec3* position) {
    return HostEdit::Enter(state, HostOp::CreatePoint).CreatePoint(*position);
}
void HOST_CALL RemovePointEntry(EditState state, PointId id) {
    HostEdit::Enter(state, HostOp::RemovePoint).RemovePoint(id);
}
void HOST_CALL MovePointEntry(EditState state, PointId id, const Vec3* position) {
    HostEdit::Enter(state, HostOp::MovePoint).MovePoint(id, *position);
}
// Count and pointer pass through unchecked; SetPolygonPoints turns a negative count, or a positive
// one with null points, into a fault.
void HOST_CALL SetPolygonPointsEntry(EditState state, PolygonId id, std::int32_t count, const PointId* points) {
    HostEdit::Enter(state, HostOp::SetPolygonPoints).SetPolygonPoints(id, count, points);
}
void HOST_CALL SetPolygonTagEntry(EditState state, PolygonId id, TagType tag, const char* text) {
    HostEdit::Enter(state, HostOp::SetPolygonTag).SetPolygonTag(id, tag, text);
}
// The text belongs to the begin state, which the edit releases when it ends, and does not show
// tags set during the edit.
const char* HOST_CALL GetPolygonTagEntry(EditState state, PolygonId id, TagType tag) {
    return HostEdit::Enter(state, HostOp::GetPolygonTag).GetPolygonTag(id, tag);
}

}  // namespace

// The state word is this edit's own address, so the edit must stay where it is while the module
// holds the record.
void HostEdit::FillRecord() {
    record.state = Handle();
    record.endEdit = &EndEditEntry;
    record.scanPoints = &ScanPointsEntry;
    record.scanPolygons = &ScanPolygonsEntry;
    record.queryPoint = &QueryPointEntry;
    record.queryPolygon = &QueryPolygonEntry;
    record.createPoint = &CreatePointEntry;
    record.removePoint = &RemovePointEntry;
    record.movePoint = &MovePointEntry;
    record.setPolygonPoints = &SetPolygonPointsEntry;
    record.setPolygonTag = &SetPolygonTagEntry;
    record.getPolygonTag = &GetPolygonTagEntry;
}

}  // namespace modeler
