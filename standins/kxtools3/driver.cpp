// The driver's view of what is alive, and its reset.
#include <algorithm>

#include "standins/kxtools3/model.h"
#include "standins/kxtools3/text_cells.h"

namespace kx {
namespace {

// Appends the columns to what info already holds, so it needs a fresh PaneInfo: a second call on
// the same one would double the list while columnCount stayed right.
void FillTreeInfo(const WPaneRecord& pane, PaneInfo& info) {
    info.callbacks = pane.callbacks;
    info.columnCount = static_cast<int>(pane.columns.size());
    for (const detail::Column& column : pane.columns)
        info.columns.push_back({column.title, column.a, column.b, column.width});
    info.selectType = pane.selectType;
    info.scroller = pane.scroller;
    info.topRow = pane.topRow;
}

}  // namespace

std::vector<WObjHandle> Windows() {
    std::vector<WObjHandle> windows;
    for (const auto& record : detail::Objects().windows) windows.push_back(record.get());
    return windows;
}

void Reset() {
    detail::DestroyEverything();
    detail::ResetMemory();
    detail::ResetCheckpoints();
    detail::SetDrawingCharset(text::Charset::Utf8);
    // The source is not owned, so dropping the pointer here lets a caller destroy its source after
    // a reset without leaving a dangling one behind.
    SetInputSource(nullptr);
}

void SetAsciiDrawing(bool ascii) { detail::SetDrawingCharset(ascii ? text::Charset::Ascii : text::Charset::Utf8); }

char AsciiOfDrawing(char32_t character) { return detail::AsciiOfDrawing(character); }

std::optional<WindowInfo> InspectWindow(WObjHandle window) {
    // The handle is the record's own address, so this has to come before the dereference below: a
    // stale handle would point at freed memory.
    if (!detail::WindowExists(window)) return std::nullopt;
    const WObjRecord& w = *window;
    // Filled by position, in the order WindowInfo declares its fields. The six sizes are all int,
    // so a swapped pair would still compile.
    return WindowInfo{w.title,     w.width,    w.height,     w.minWidth,
                      w.minHeight, w.maxWidth, w.maxHeight,  w.configTag,
                      w.open,      w.userData, w.resizeProc, std::vector<WPaneHandle>(w.panes.begin(), w.panes.end())};
}

std::optional<PaneInfo> InspectPane(WPaneHandle pane) {
    const WPaneRecord* record = detail::FindPane(pane);
    if (record == nullptr) return std::nullopt;
    PaneInfo info;
    info.kind = record->kind;
    info.window = record->window;
    info.x = record->rect.x;
    info.y = record->rect.y;
    info.width = record->rect.width;
    info.height = record->rect.height;
    // Without offsets the four values stay 0, and only the flag tells that apart from real offsets
    // of 0.
    if (const auto& offsets = record->autoPosition) {
        info.autoPosition = true;
        info.autoLeft = offsets->left;
        info.autoTop = offsets->top;
        info.autoRight = offsets->right;
        info.autoBottom = offsets->bottom;
    }
    info.data = record->data;
    info.eventFunc = record->eventFn;
    for (const auto& comp : record->components) info.components.push_back(comp.get());
    if (record->kind == PaneKind::Tree) FillTreeInfo(*record, info);
    return info;
}

std::optional<CompInfo> InspectComp(ICompHandle comp) {
    const ICompRecord* c = detail::FindComp(comp);
    if (c == nullptr) return std::nullopt;
    // Also by position: the two empty braces stand for itemLabels and itemModes, which the loop
    // below fills.
    CompInfo info{c->kind,    c->pane,        c->userData,     c->box,     c->track, c->orientation,
                  c->eventFn, c->regionWidth, c->regionHeight, c->buttons, {},       {},
                  c->label,   c->text,        c->value};
    // The maps hold only what was set, while the lists get one entry per button: with 3 buttons
    // and a label on index 1 alone, itemLabels becomes "", that label, "". Entries at an index of
    // buttons or above are left out.
    for (int index = 0; index < c->buttons; ++index) {
        const auto label = c->itemLabels.find(index);
        const auto mode = c->itemModes.find(index);
        info.itemLabels.push_back(label != c->itemLabels.end() ? label->second : "");
        info.itemModes.push_back(mode != c->itemModes.end() ? mode->second : 0);
    }
    return info;
}

std::vector<TreeRow> TreeRows(WPaneHandle pane) {
    const WPaneRecord* record = detail::FindPane(pane);
    if (record == nullptr) return {};
    return ShownRows(pane, 0, record->tree.ShownCount());
}

bool IsTreeWindow(WObjHandle window) { return TreePaneOf(window) != nullptr; }

WPaneHandle TreePaneOf(WObjHandle window) {
    // A window that is gone yields null here, which also makes IsTreeWindow answer false for it.
    return detail::WindowExists(window) ? detail::TreePaneOf(*window) : nullptr;
}

}  // namespace kx
