// The toolkit's inner model: the records behind the opaque handles and the helpers the parts of
// the library share. Not part of the driver interface.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/abi/kxtools3.h"
#include "standins/kxtools3/driver.h"
#include "standins/kxtools3/pane_tree.h"

namespace kx::detail {

// Prints "kxtools3: <message>" on stderr and aborts: the caller broke the toolkit's contract.
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Counts one failable operation; when it is the one the driver asked for, raises the failure
// (runs the top frame's releases and jumps to its buffer). Called first in the operation, so
// nothing is created when it raises.
void CountFailable(const char* operation);
// Raises a failure now, as the injected one does.
[[noreturn]] void RaiseFailure(const char* operation);

// Depth of nested input pumps: a raised failure must not jump out of a pump (the pump's frames
// hold objects whose destructors the jump would skip).
int& PumpDepth();

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct AutoOffsets {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct Column {
    std::string title;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t width = 0;
};

}  // namespace kx::detail

struct ICompRecord {
    WPaneRecord* pane = nullptr;
    std::int32_t kind = 0;
    std::int32_t serial = 0;  // nonzero, unique: the ideal box's second toolkit word
    void* userData = nullptr;
    CompBox box{};
    std::int32_t track = 0;
    std::int32_t orientation = 0;
    ICompEventFn eventFn = nullptr;
    std::int32_t regionWidth = 0;
    std::int32_t regionHeight = 0;
    std::int32_t buttons = 0;
    std::map<std::int32_t, std::string> itemLabels;
    std::map<std::int32_t, std::int32_t> itemModes;
    std::string label;
    std::string text;
    std::int32_t value = 0;
};

struct WPaneRecord {
    kx::PaneKind kind = kx::PaneKind::Components;
    void* data = nullptr;
    WObjRecord* window = nullptr;
    kx::detail::Rect rect;
    std::optional<kx::detail::AutoOffsets> autoPosition;
    ICompEventFn eventFn = nullptr;
    std::vector<std::unique_ptr<ICompRecord>> components;
    // The tree pane's own state.
    const TreePaneCallbacks* callbacks = nullptr;
    std::int32_t columnCount = 0;
    std::vector<kx::detail::Column> columns;
    std::int32_t selectType = 0;
    ICompRecord* scroller = nullptr;
    std::int32_t topRow = 0;
    kx::detail::PaneTree tree;   // as last read
    kx::detail::PaneTree spare;  // the read before, whose room the next read reuses
    std::uint64_t reads = 0;     // whole reads made, so that an input can tell whether one came meanwhile
    bool reading = false;
};

struct WObjRecord {
    std::string title;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t minWidth = 0;
    std::int32_t minHeight = 0;
    std::int32_t maxWidth = INT32_MAX;
    std::int32_t maxHeight = INT32_MAX;
    TagType configTag = 0;
    WResizeProc resizeProc = nullptr;
    void* userData = nullptr;
    bool open = false;
    std::vector<WPaneRecord*> panes;  // attached, in attaching order; owned by the registry
};

namespace kx::detail {

// Every object that exists. Windows in creation order; panes own their components.
struct Registry {
    std::vector<std::unique_ptr<WObjRecord>> windows;
    std::vector<std::unique_ptr<WPaneRecord>> panes;
    std::int32_t nextSerial = 1;
};
Registry& Objects();

// Look-ups that stop the program on a handle the toolkit never gave out (or already destroyed).
WObjRecord& WindowOf(WObjHandle window, const char* operation);
WPaneRecord& PaneOf(WPaneHandle pane, const char* operation);
ICompRecord& CompOf(ICompHandle comp, const char* operation);
bool WindowExists(const WObjRecord* window);
// The same look-ups answering null for such a handle.
WPaneRecord* FindPane(WPaneHandle pane);
ICompRecord* FindComp(ICompHandle comp);

void DestroyPane(WPaneRecord* pane);
void DestroyWindow(WObjRecord* window);
void DestroyEverything();

// The window's size clamped to its limits, its panes following.
void ClampWindowSize(WObjRecord& window);
void ApplyAutoPosition(WPaneRecord& pane);

// The window's first tree pane, or null.
WPaneRecord* TreePaneOf(const WObjRecord& window);
// The window's first component of that kind, or null.
ICompRecord* FindComponent(const WObjRecord& window, std::int32_t kind);

// Reads the tree pane's whole tree through its item callbacks, those under closed rows too.
void ReadRows(WPaneRecord& pane);
// Reads every row of its tree afresh, leaving what the pane keeps as it is.
std::vector<TreeRow> ReadEveryRow(const WPaneRecord& pane);
// Every tree pane of the window reads its rows again.
void ReadWindowRows(WObjRecord& window);
// The row as the pane keeps it: the item at that index of its tree, in every row's order.
TreeRow RowOf(const PaneTree& tree, std::int32_t index);

// Sends a component's event to its own event function, else to its pane's.
void DeliverEvent(ICompRecord& comp, std::int32_t value);

// Throws problems::ProblemError, placed in no file, saying why the input cannot apply to the window
// as it stands.
void CheckInput(const WObjRecord& window, const Input& input);
bool IsTreeInput(Input::Kind kind);

void ResetMemory();
void ResetCheckpoints();

}  // namespace kx::detail
