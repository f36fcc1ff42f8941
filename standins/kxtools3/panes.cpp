// Panes: created on their own, attached to a window (which then owns them), placed by hand or
// made to follow the window's edges.
#include <algorithm>

#include "standins/kxtools3/model.h"

namespace {

using kx::detail::PaneOf;

// The registry owns the record from here on. The handle is taken before the move, which leaves
// `pane` empty, and the pane belongs to no window yet.
WPaneHandle NewPane(kx::PaneKind kind) {
    auto pane = std::make_unique<WPaneRecord>();
    pane->kind = kind;
    WPaneHandle handle = pane.get();
    kx::detail::Objects().panes.push_back(std::move(pane));
    return handle;
}

bool KnownComponentKind(std::int32_t kind) {
    return kind == kCompTextField || kind == kCompScroller || kind == kCompButtonGroup;
}

}  // namespace

// Only the pointer to the callbacks is stored, so the table must outlive the pane's use of it. No
// rows are read here.
WPaneHandle HOST_CALL WPaneCreateTree(void* data, const TreePaneCallbacks* callbacks) {
    kx::detail::CountFailable("WPaneCreateTree");
    WPaneHandle handle = NewPane(kx::PaneKind::Tree);
    handle->data = data;
    handle->callbacks = callbacks;
    return handle;
}

WPaneHandle HOST_CALL WPaneCreateComp(void) {
    kx::detail::CountFailable("WPaneCreateComp");
    return NewPane(kx::PaneKind::Components);
}

void HOST_CALL WPaneDataSet(WPaneHandle pane, void* data) { PaneOf(pane, "WPaneDataSet").data = data; }

// A null window detaches the pane, which stays in the registry and can be attached again. Both
// handles are checked before anything changes.
void HOST_CALL WPaneSetWindow(WPaneHandle pane, WObjHandle window) {
    WPaneRecord& record = PaneOf(pane, "WPaneSetWindow");
    WObjRecord* owner = window != nullptr ? &kx::detail::WindowOf(window, "WPaneSetWindow") : nullptr;
    // Attaching to the same window again keeps the pane's place in its order, which decides the
    // pane TreePaneOf finds first.
    if (record.window == owner) return;
    if (record.window != nullptr) std::erase(record.window->panes, &record);
    record.window = owner;
    if (owner == nullptr) return;
    owner->panes.push_back(&record);
    kx::detail::ApplyAutoPosition(record);
}

void HOST_CALL WPaneSetPosition(WPaneHandle pane, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height) {
    // Sets the rectangle only; offsets stored by WPaneAutoPosition remain.
    PaneOf(pane, "WPaneSetPosition").rect = {x, y, width, height};
}

void HOST_CALL WPaneAutoPosition(WPaneHandle pane, std::int32_t left, std::int32_t top, std::int32_t right,
                                 std::int32_t bottom) {
    WPaneRecord& record = PaneOf(pane, "WPaneAutoPosition");
    // Stored before being applied, so that WPaneSetWindow can also use them when the pane is
    // attached later.
    record.autoPosition = kx::detail::AutoOffsets{left, top, right, bottom};
    kx::detail::ApplyAutoPosition(record);
}

ICompHandle HOST_CALL WPaneCompAdd(WPaneHandle pane, std::int32_t kind) {
    kx::detail::CountFailable("WPaneCompAdd");
    WPaneRecord& record = PaneOf(pane, "WPaneCompAdd");
    if (record.kind != kx::PaneKind::Components)
        kx::detail::Fatal("WPaneCompAdd: %p is a tree pane", static_cast<void*>(pane));
    if (!KnownComponentKind(kind)) kx::detail::Fatal("WPaneCompAdd: %d is not a component kind of this toolkit", kind);
    auto comp = std::make_unique<ICompRecord>();
    comp->pane = &record;
    comp->kind = kind;
    // The counter starts at 1 and is shared by the components of all panes.
    comp->serial = kx::detail::Objects().nextSerial++;
    ICompHandle handle = comp.get();
    // The vector holds pointers, so its growth does not move the records and earlier handles stay
    // valid.
    record.components.push_back(std::move(comp));
    return handle;
}

void HOST_CALL WPaneCompSetEventFunc(WPaneHandle pane, ICompEventFn fn) {
    PaneOf(pane, "WPaneCompSetEventFunc").eventFn = fn;
}

// DestroyPane unlinks the pane from its window and clears scroller pointers to its components
// before freeing them with it.
void HOST_CALL WPaneDestroy(WPaneHandle pane) { kx::detail::DestroyPane(&PaneOf(pane, "WPaneDestroy")); }
