// The input pump. Each call takes one input for the window from the input source and handles it,
// the plug-in's callbacks running inside; a dialog runs its own pump from inside one of them. A
// source that has nothing more closes the window; with no source at all every window closes at
// its first pump.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/problems/located_problem.h"
#include "standins/kxtools3/model.h"

namespace kx::detail {
namespace {

constexpr std::int32_t kPumpGoesOn = 0;
constexpr std::int32_t kPumpClosed = -1;
constexpr std::int32_t kSingleClick = 1;
constexpr std::int32_t kDoubleClick = 2;

InputSource*& Source() {
    static InputSource* source = nullptr;
    return source;
}

struct PumpScope {
    PumpScope() { ++PumpDepth(); }
    ~PumpScope() { --PumpDepth(); }
    PumpScope(const PumpScope&) = delete;
    PumpScope& operator=(const PumpScope&) = delete;
};

// Each check throws problems::ProblemError, placed in no file, saying why the input cannot apply.
void CheckRow(const WPaneRecord* pane, int row) {
    if (pane == nullptr) throw problems::ProblemError("the window has no tree pane");
    const int rows = pane->tree.ShownCount();
    if (row < 0 || row >= rows)
        throw problems::ProblemError("no row " + std::to_string(row) + ": the pane shows " + std::to_string(rows) +
                                     " rows");
}

void CheckCell(const WPaneRecord* pane, const Input& input) {
    CheckRow(pane, input.row);
    if (input.column < 0 || input.column >= static_cast<int>(pane->columns.size()))
        throw problems::ProblemError("no column " + std::to_string(input.column) + ": the pane has " +
                                     std::to_string(pane->columns.size()) + " columns");
}

void CheckComponent(const WObjRecord& window, std::int32_t kind, const char* what) {
    if (FindComponent(window, kind) == nullptr) throw problems::ProblemError(std::string("the window has no ") + what);
}

void CheckButton(const WObjRecord& window, int index) {
    const ICompRecord* buttons = FindComponent(window, kCompButtonGroup);
    if (buttons == nullptr) throw problems::ProblemError("the window has no buttons");
    if (index < 0 || index >= buttons->buttons)
        throw problems::ProblemError("the window has no button " + std::to_string(index));
}

// The item of a row the input names, which CheckRow has found there.
const PaneTree::Item& RowAt(const WPaneRecord& pane, int row) { return pane.tree.At(pane.tree.ItemOfRow(row)); }

// Whether the pane read its tree since it had been read `reads` times: what it keeps was made anew.
bool ReadSince(const WPaneRecord& pane, std::uint64_t reads) { return pane.reads != reads; }

void HandleCell(WPaneRecord& pane, const Input& input, std::int32_t clicks) {
    if (pane.callbacks->itemEvent == nullptr) return;
    const std::int32_t event[kItemEventWords] = {input.row, input.column, clicks, 0};
    pane.callbacks->itemEvent(pane.data, RowAt(pane, input.row).item, input.column, event);
}

// The items told to open or close, in the order told; then what itemIsOpen answers for each is
// what the pane keeps, unless a callback had the pane read its whole tree meanwhile.
void TellOpen(WPaneRecord& pane, const std::vector<std::int32_t>& told, std::int32_t open) {
    const TreePaneCallbacks& callbacks = *pane.callbacks;
    const std::uint64_t reads = pane.reads;
    for (const std::int32_t index : told) {
        callbacks.itemSetOpen(pane.data, pane.tree.At(index).item, open);
        if (ReadSince(pane, reads)) return;
    }
    for (const std::int32_t index : told) {
        const bool isOpen =
            callbacks.itemIsOpen != nullptr && callbacks.itemIsOpen(pane.data, pane.tree.At(index).item) != 0;
        if (ReadSince(pane, reads)) return;
        if (isOpen != pane.tree.At(index).open) pane.tree.SetOpen(index, isOpen);
    }
}

void HandleOpen(WPaneRecord& pane, const Input& input, std::int32_t open) {
    if (pane.callbacks->itemSetOpen == nullptr) return;
    TellOpen(pane, {pane.tree.ItemOfRow(input.row)}, open);
}

// Every item of the branch that has children is told, the row's own item first, depth first: the
// pane knows the children of closed items too, as a tree control does that opens a whole branch.
// A tree that answers forever (a cycle) was cut off when the pane read it, so the branch ends.
void HandleBranch(WPaneRecord& pane, const Input& input, std::int32_t open) {
    const TreePaneCallbacks& callbacks = *pane.callbacks;
    if (callbacks.itemSetOpen == nullptr) return;
    const PaneTree& tree = pane.tree;
    const std::int32_t first = tree.ItemOfRow(input.row);
    const std::int32_t end = tree.At(first).end;
    const std::uint64_t reads = pane.reads;
    for (std::int32_t index = first; index < end; ++index) {
        if (tree.At(index).childCount <= 0) continue;
        callbacks.itemSetOpen(pane.data, tree.At(index).item, open);
        if (ReadSince(pane, reads)) return;
    }
    std::vector<bool> opens;
    opens.reserve(static_cast<std::size_t>(end - first));
    for (std::int32_t index = first; index < end; ++index) {
        const PaneTree::Item& item = tree.At(index);
        const bool asked = item.childCount > 0 && callbacks.itemIsOpen != nullptr;
        opens.push_back(asked ? callbacks.itemIsOpen(pane.data, item.item) != 0 : item.open);
        if (ReadSince(pane, reads)) return;
    }
    pane.tree.SetOpenRange(first, end, opens);
}

// Every closed row on the way down to the row is expanded, the nearest the top first, so that the
// row shows: the way up from it, whatever the depth.
void HandleReveal(WPaneRecord& pane, const Input& input) {
    if (pane.callbacks->itemSetOpen == nullptr) return;
    if (input.value < 0 || input.value >= pane.tree.Size()) return;
    std::vector<std::int32_t> closed;
    for (std::int32_t above = pane.tree.At(input.value).parent; above != PaneTree::kNone;
         above = pane.tree.At(above).parent)
        if (!pane.tree.At(above).open) closed.push_back(above);
    std::reverse(closed.begin(), closed.end());
    TellOpen(pane, closed, 1);
}

void HandleDrop(WPaneRecord& pane, const Input& input) {
    if (pane.callbacks->moveNode == nullptr) return;
    void* moved = RowAt(pane, input.row).item;
    if (input.kind == Input::Kind::DragOnto)
        pane.callbacks->moveNode(pane.data, moved, RowAt(pane, input.target).item, 0);
    else pane.callbacks->moveNode(pane.data, moved, nullptr, input.position);
}

void HandleScroll(WPaneRecord& pane, const Input& input) {
    ICompRecord& scroller = *pane.scroller;
    const int last = std::max(0, pane.tree.ShownCount() - 1);
    scroller.value = std::clamp(input.value, 0, last);
    DeliverEvent(scroller, scroller.value);
}

// The user resizes: the toolkit holds the window to its limits before anyone hears of it.
void HandleResize(WObjRecord& window, const Input& input) {
    window.width = input.width;
    window.height = input.height;
    ClampWindowSize(window);
    if (window.resizeProc != nullptr) window.resizeProc(&window, window.userData, window.width, window.height);
}

void HandleTree(WObjRecord& window, const Input& input) {
    WPaneRecord& pane = *TreePaneOf(window);
    switch (input.kind) {
        case Input::Kind::Click: return HandleCell(pane, input, kSingleClick);
        case Input::Kind::DoubleClick: return HandleCell(pane, input, kDoubleClick);
        case Input::Kind::Expand: return HandleOpen(pane, input, 1);
        case Input::Kind::Collapse: return HandleOpen(pane, input, 0);
        case Input::Kind::ExpandBranch: return HandleBranch(pane, input, 1);
        case Input::Kind::CollapseBranch: return HandleBranch(pane, input, 0);
        case Input::Kind::Reveal: return HandleReveal(pane, input);
        case Input::Kind::DragOnto:
        case Input::Kind::DragTop: return HandleDrop(pane, input);
        case Input::Kind::Scroll: return HandleScroll(pane, input);
        default: return;
    }
}

void Handle(WObjRecord& window, const Input& input) {
    switch (input.kind) {
        case Input::Kind::Resize: return HandleResize(window, input);
        case Input::Kind::Type: FindComponent(window, kCompTextField)->text = input.text; return;
        case Input::Kind::PressButton: return DeliverEvent(*FindComponent(window, kCompButtonGroup), input.value);
        // The text field reports only when its text is committed.
        case Input::Kind::Enter: return DeliverEvent(*FindComponent(window, kCompTextField), 0);
        case Input::Kind::Dismiss:
        case Input::Kind::Close: window.open = false; return;
        default: return HandleTree(window, input);
    }
}

std::optional<Input> NextInput(WObjHandle window) {
    try {
        return Source()->Next(window);
    } catch (const std::exception& error) {
        Fatal("the input source failed: %s", error.what());
    }
}

// An input that cannot apply is told on standard error and left alone.
bool Applies(const WObjRecord& window, const Input& input) {
    try {
        CheckInput(window, input);
        return true;
    } catch (const problems::ProblemError& problem) {
        std::fprintf(stderr, "kxtools3: input ignored: %s\n", problem.what());
        return false;
    }
}

// An item event or a drop may change the tree in any way; the pane reads it again after one,
// unless the plug-in had it read meanwhile (TreePaneUpdate). What else comes for a tree changes
// only what the pane told the items itself, and what it keeps follows.
bool MayChangeRows(Input::Kind kind) {
    switch (kind) {
        case Input::Kind::Click:
        case Input::Kind::DoubleClick:
        case Input::Kind::DragOnto:
        case Input::Kind::DragTop: return true;
        default: return false;
    }
}

std::vector<std::pair<WPaneRecord*, std::uint64_t>> TreePaneReads(const WObjRecord& window) {
    std::vector<std::pair<WPaneRecord*, std::uint64_t>> reads;
    for (WPaneRecord* pane : window.panes)
        if (pane->kind == PaneKind::Tree) reads.emplace_back(pane, pane->reads);
    return reads;
}

// A read may run plug-in code: panes that went meanwhile are skipped.
void ReadUnlessRead(WObjRecord& window, const std::vector<std::pair<WPaneRecord*, std::uint64_t>>& before) {
    for (const auto& [pane, reads] : before)
        if (std::find(window.panes.begin(), window.panes.end(), pane) != window.panes.end() && !ReadSince(*pane, reads))
            ReadRows(*pane);
}

}  // namespace

bool IsTreeInput(Input::Kind kind) {
    switch (kind) {
        case Input::Kind::Type:
        case Input::Kind::PressButton:
        case Input::Kind::Enter:
        case Input::Kind::Dismiss: return false;
        default: return true;
    }
}

void CheckInput(const WObjRecord& window, const Input& input) {
    const WPaneRecord* pane = TreePaneOf(window);
    switch (input.kind) {
        case Input::Kind::Click:
        case Input::Kind::DoubleClick: return CheckCell(pane, input);
        case Input::Kind::Expand:
        case Input::Kind::Collapse:
        case Input::Kind::ExpandBranch:
        case Input::Kind::CollapseBranch:
            CheckRow(pane, input.row);
            if (RowAt(*pane, input.row).childCount <= 0)
                throw problems::ProblemError("row " + std::to_string(input.row) + " has no children");
            return;
        case Input::Kind::DragOnto: CheckRow(pane, input.row); return CheckRow(pane, input.target);
        case Input::Kind::DragTop:
            if (input.position < 0) throw problems::ProblemError("no list position " + std::to_string(input.position));
            return CheckRow(pane, input.row);
        case Input::Kind::Scroll:
            if (pane == nullptr || pane->scroller == nullptr)
                throw problems::ProblemError("the window has no scroller");
            return;
        case Input::Kind::Reveal:
            if (pane == nullptr) throw problems::ProblemError("the window has no tree pane");
            return;
        case Input::Kind::Type:
        case Input::Kind::Enter: return CheckComponent(window, kCompTextField, "text field");
        case Input::Kind::PressButton: return CheckButton(window, input.value);
        default: return;
    }
}

}  // namespace kx::detail

namespace kx {

void SetInputSource(InputSource* source) { detail::Source() = source; }

}  // namespace kx

std::int32_t HOST_CALL WManGetInput(WObjHandle window, std::int32_t /*mode*/) {
    using namespace kx::detail;
    WObjRecord* record = &WindowOf(window, "WManGetInput");
    if (!record->open) return kPumpClosed;
    if (Source() == nullptr) {
        record->open = false;
        return kPumpClosed;
    }
    {
        const PumpScope scope;
        const std::optional<kx::Input> input = NextInput(window);
        // The source may have run plug-in code (nothing does today); the window must still be there.
        if (!WindowExists(record)) return kPumpClosed;
        if (!input) {
            record->open = false;
            return kPumpClosed;
        }
        const std::vector<std::pair<WPaneRecord*, std::uint64_t>> before = TreePaneReads(*record);
        if (!Applies(*record, *input)) return record->open ? kPumpGoesOn : kPumpClosed;
        Handle(*record, *input);
        if (!WindowExists(record)) return kPumpClosed;
        if (MayChangeRows(input->kind)) ReadUnlessRead(*record, before);
    }
    return record->open ? kPumpGoesOn : kPumpClosed;
}
