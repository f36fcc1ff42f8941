// Windows. A window's size always lies within its limits: setting the size or either limit clamps
// it again, and its auto-positioned panes follow every change.
#include <algorithm>

#include "standins/kxtools3/model.h"

namespace kx::detail {

namespace {

// Taking the upper limit first and the lower one last settles crossed limits: a value of 50 with
// least 100 and most 80 becomes 50, then 100. std::clamp would be undefined for such a pair.
std::int32_t ClampTo(std::int32_t value, std::int32_t least, std::int32_t most) {
    // The lower limit wins when the two cross.
    return std::max(std::min(value, most), least);
}

}  // namespace

// The right and bottom offsets count from the window's right and bottom edges, so a negative one
// lies inside. In a window 400 wide, left 10 and right -10 give a pane 380 wide starting at 10.
void ApplyAutoPosition(WPaneRecord& pane) {
    if (!pane.autoPosition || pane.window == nullptr) return;
    const AutoOffsets& offsets = *pane.autoPosition;
    pane.rect = {offsets.left, offsets.top, pane.window->width + offsets.right - offsets.left,
                 pane.window->height + offsets.bottom - offsets.top};
}

void ClampWindowSize(WObjRecord& window) {
    window.width = ClampTo(window.width, window.minWidth, window.maxWidth);
    window.height = ClampTo(window.height, window.minHeight, window.maxHeight);
    for (WPaneRecord* pane : window.panes) ApplyAutoPosition(*pane);
}

}  // namespace kx::detail

using kx::detail::WindowOf;

WObjHandle HOST_CALL WObjCreate(void* userData) {
    kx::detail::CountFailable("WObjCreate");
    auto window = std::make_unique<WObjRecord>();
    window->userData = userData;
    WObjHandle handle = window.get();
    kx::detail::Objects().windows.push_back(std::move(window));
    return handle;
}

void HOST_CALL WObjSetTitle(WObjHandle window, const char* title) {
    WindowOf(window, "WObjSetTitle").title = title != nullptr ? title : "";
}

void HOST_CALL WModConfigTag(WObjHandle window, TagType tag) { WindowOf(window, "WModConfigTag").configTag = tag; }

// The clamped size replaces the one asked for: 900 under a maximum of 800 is stored as 800, and
// raising the maximum later does not bring 900 back.
void HOST_CALL WObjSetSize(WObjHandle window, std::int32_t width, std::int32_t height) {
    WObjRecord& record = WindowOf(window, "WObjSetSize");
    record.width = width;
    record.height = height;
    kx::detail::ClampWindowSize(record);
}

void HOST_CALL WObjMinimumSize(WObjHandle window, std::int32_t width, std::int32_t height) {
    WObjRecord& record = WindowOf(window, "WObjMinimumSize");
    record.minWidth = width;
    record.minHeight = height;
    kx::detail::ClampWindowSize(record);
}

void HOST_CALL WObjMaximumSize(WObjHandle window, std::int32_t width, std::int32_t height) {
    WObjRecord& record = WindowOf(window, "WObjMaximumSize");
    record.maxWidth = width;
    record.maxHeight = height;
    kx::detail::ClampWindowSize(record);
}

void HOST_CALL WModResizeProc(WObjHandle window, WResizeProc proc) {
    WindowOf(window, "WModResizeProc").resizeProc = proc;
}

void HOST_CALL WObjSetUserData(WObjHandle window, void* userData) {
    WindowOf(window, "WObjSetUserData").userData = userData;
}

std::int32_t HOST_CALL WObjIsOpen(WObjHandle window) { return WindowOf(window, "WObjIsOpen").open ? 1 : 0; }

// An open window returns at once, so its rows are read only on the change from closed to open. The
// flag is set before the read because item callbacks run during it: one that opens the window
// again then does nothing. The size is settled first, so those callbacks find the panes laid out.
void HOST_CALL WObjOpen(WObjHandle window) {
    WObjRecord& record = WindowOf(window, "WObjOpen");
    if (record.open) return;
    record.open = true;
    kx::detail::ClampWindowSize(record);
    kx::detail::ReadWindowRows(record);
}

void HOST_CALL WObjClose(WObjHandle window) { WindowOf(window, "WObjClose").open = false; }

void HOST_CALL WObjDestroy(WObjHandle window) { kx::detail::DestroyWindow(&WindowOf(window, "WObjDestroy")); }
