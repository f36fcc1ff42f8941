// Components: text fields, scrollers and button groups inside component panes. A component's
// event goes to its own event function with its own user data when it has one, else to its
// pane's with the pane's data.
#include "standins/kxtools3/model.h"

namespace kx::detail {
namespace {

// A component's natural size, by kind. The box's two toolkit words carry the kind and the
// component's serial, so they are never both 0.
struct IdealSize {
    std::int32_t kind;
    std::int32_t width;
    std::int32_t height;
};
// Looked up by kind in ICompIdealBox; a kind without a row here has no natural size.
constexpr IdealSize kIdealSizes[] = {
    {kCompTextField, 200, 19},
    {kCompScroller, 17, 100},
    {kCompButtonGroup, 160, 24},
};

// Bounds both the count, 0 to 16, and the item index, 0 to 15.
constexpr std::int32_t kMostButtons = 16;

// Checks item against the fixed limit, not the group's current count, so labels and modes can be
// set before ICompDLGSetButtons.
ICompRecord& ButtonItem(ICompHandle comp, std::int32_t item, const char* operation) {
    ICompRecord& record = CompOf(comp, operation);
    if (item < 0 || item >= kMostButtons) Fatal("%s: %d is not a button of a group", operation, item);
    return record;
}

}  // namespace

// Only one of the two functions runs, and with neither set the event is dropped. The value is
// passed by the address of a local, so a handler must read it before returning; its answer is
// ignored.
void DeliverEvent(ICompRecord& comp, std::int32_t value) {
    const std::int32_t reported = value;
    if (comp.eventFn != nullptr) comp.eventFn(comp.userData, &comp, nullptr, &reported);
    else if (comp.pane->eventFn != nullptr) comp.pane->eventFn(comp.pane->data, &comp, nullptr, &reported);
}

}  // namespace kx::detail

using kx::detail::CompOf;

void HOST_CALL ICompSetUserData(ICompHandle comp, void* userData) {
    CompOf(comp, "ICompSetUserData").userData = userData;
}

// Replaces the whole box, its last two words included. To change only the size, read the box first
// and write it back, as TreeWindowResize does.
void HOST_CALL ICompSetBox(ICompHandle comp, const CompBox* box) {
    if (box == nullptr) kx::detail::Fatal("ICompSetBox: no box");
    CompOf(comp, "ICompSetBox").box = *box;
}

void HOST_CALL ICompGetBox(ICompHandle comp, CompBox* box) {
    if (box == nullptr) kx::detail::Fatal("ICompGetBox: no box");
    *box = CompOf(comp, "ICompGetBox").box;
}

// Leaves the component's own box alone. A scroller answers {0, 0, 17, 100, kCompScroller, serial};
// for a kind not in the table *box stays as the caller had it.
void HOST_CALL ICompIdealBox(ICompHandle comp, CompBox* box) {
    if (box == nullptr) kx::detail::Fatal("ICompIdealBox: no box");
    const ICompRecord& record = CompOf(comp, "ICompIdealBox");
    for (const kx::detail::IdealSize& ideal : kx::detail::kIdealSizes)
        if (ideal.kind == record.kind) *box = {0, 0, ideal.width, ideal.height, record.kind, record.serial};
}

void HOST_CALL ICompSetTrack(ICompHandle comp, std::int32_t track) { CompOf(comp, "ICompSetTrack").track = track; }

void HOST_CALL ICompSetOrientation(ICompHandle comp, std::int32_t orientation) {
    CompOf(comp, "ICompSetOrientation").orientation = orientation;
}

void HOST_CALL ICompSetEventFunc(ICompHandle comp, ICompEventFn fn) { CompOf(comp, "ICompSetEventFunc").eventFn = fn; }

void HOST_CALL ICompContainerSetRegion(ICompHandle comp, std::int32_t width, std::int32_t height) {
    ICompRecord& record = CompOf(comp, "ICompContainerSetRegion");
    record.regionWidth = width;
    record.regionHeight = height;
}

// Labels and modes stored for items at or past count are kept, but drawing stops at count.
void HOST_CALL ICompDLGSetButtons(ICompHandle comp, std::int32_t count) {
    if (count < 0 || count > kx::detail::kMostButtons) kx::detail::Fatal("ICompDLGSetButtons: %d buttons", count);
    CompOf(comp, "ICompDLGSetButtons").buttons = count;
}

void HOST_CALL ICompDLGSetItemLabel(ICompHandle comp, std::int32_t item, const char* label) {
    kx::detail::ButtonItem(comp, item, "ICompDLGSetItemLabel").itemLabels[item] = label != nullptr ? label : "";
}

void HOST_CALL ICompDLGSetItemMode(ICompHandle comp, std::int32_t item, std::int32_t mode) {
    kx::detail::ButtonItem(comp, item, "ICompDLGSetItemMode").itemModes[item] = mode;
}

// Null and empty are alike: a text field is then drawn from its "[" with no space before it.
void HOST_CALL ICompSetLabel(ICompHandle comp, const char* label) {
    CompOf(comp, "ICompSetLabel").label = label != nullptr ? label : "";
}

// Null empties the text. No event is delivered for a text set this way.
void HOST_CALL ICompSetText(ICompHandle comp, const char* text) {
    CompOf(comp, "ICompSetText").text = text != nullptr ? text : "";
}

// Points into the component's own string, so it holds only until the text is next set or the
// component goes.
const char* HOST_CALL ICompText(ICompHandle comp) { return CompOf(comp, "ICompText").text.c_str(); }
