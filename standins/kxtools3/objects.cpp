// The registry of every window, pane and component, and their destruction. A handle is the
// record's address; every handle the caller passes is checked against the registry, so a stale
// or made-up handle stops the program instead of corrupting memory.
#include <algorithm>

#include "standins/kxtools3/model.h"

namespace kx::detail {

Registry& Objects() {
    static Registry registry;
    return registry;
}

WObjRecord& WindowOf(WObjHandle window, const char* operation) {
    for (const auto& record : Objects().windows)
        if (record.get() == window) return *record;
    Fatal("%s: %p is not a window that exists", operation, static_cast<void*>(window));
}

WPaneRecord* FindPane(WPaneHandle pane) {
    for (const auto& record : Objects().panes)
        if (record.get() == pane) return record.get();
    return nullptr;
}

ICompRecord* FindComp(ICompHandle comp) {
    for (const auto& pane : Objects().panes)
        for (const auto& record : pane->components)
            if (record.get() == comp) return record.get();
    return nullptr;
}

WPaneRecord& PaneOf(WPaneHandle pane, const char* operation) {
    if (WPaneRecord* record = FindPane(pane)) return *record;
    Fatal("%s: %p is not a pane that exists", operation, static_cast<void*>(pane));
}

ICompRecord& CompOf(ICompHandle comp, const char* operation) {
    if (ICompRecord* record = FindComp(comp)) return *record;
    Fatal("%s: %p is not a component that exists", operation, static_cast<void*>(comp));
}

bool WindowExists(const WObjRecord* window) {
    const auto& windows = Objects().windows;
    return std::any_of(windows.begin(), windows.end(), [&](const auto& record) { return record.get() == window; });
}

// A tree pane may drive a scroller of another pane: it must not keep pointing at a dead one.
void ForgetScrollers(const WPaneRecord& dying) {
    for (const auto& pane : Objects().panes)
        for (const auto& comp : dying.components)
            if (pane->scroller == comp.get()) pane->scroller = nullptr;
}

void DestroyPane(WPaneRecord* pane) {
    if (pane->window != nullptr) std::erase(pane->window->panes, pane);
    ForgetScrollers(*pane);
    std::erase_if(Objects().panes, [&](const auto& record) { return record.get() == pane; });
}

void DestroyWindow(WObjRecord* window) {
    window->open = false;
    while (!window->panes.empty()) DestroyPane(window->panes.back());
    std::erase_if(Objects().windows, [&](const auto& record) { return record.get() == window; });
}

void DestroyEverything() {
    Registry& registry = Objects();
    while (!registry.windows.empty()) DestroyWindow(registry.windows.back().get());
    while (!registry.panes.empty()) DestroyPane(registry.panes.back().get());
    registry.nextSerial = 1;
}

WPaneRecord* TreePaneOf(const WObjRecord& window) {
    for (WPaneRecord* pane : window.panes)
        if (pane->kind == PaneKind::Tree) return pane;
    return nullptr;
}

ICompRecord* FindComponent(const WObjRecord& window, std::int32_t kind) {
    for (WPaneRecord* pane : window.panes)
        for (const auto& comp : pane->components)
            if (comp->kind == kind) return comp.get();
    return nullptr;
}

}  // namespace kx::detail
