// The window toolkit library kxtools3: the 55 functions the module imports by name, and the
// records and callback types they take. Every function is cdecl and C-linked.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "plugin/abi/host_call.h"
#include "plugin/abi/mesh_edit.h"

#if defined(_WIN32) && defined(KXTOOLS3_BUILD)
#define KX_API extern "C" __declspec(dllexport)
#elif defined(_WIN32)
#define KX_API extern "C" __declspec(dllimport)
#elif defined(KXTOOLS3_BUILD)
#define KX_API extern "C" __attribute__((visibility("default")))
#else
#define KX_API extern "C"
#endif

// Opaque toolkit objects. A window owns its panes; a pane owns its components.
typedef struct WObjRecord* WObjHandle;
typedef struct WPaneRecord* WPaneHandle;
typedef struct ICompRecord* ICompHandle;

// A list node begins with its two links. The header is three words: first node, a word that is
// always 0, last node; the header's own words act as the sentinels at both ends, so iteration
// runs from the first node while the node's successor is non-null.
struct ListNode {
    ListNode* succ;
    ListNode* pred;
};

struct NodeList {
    ListNode* head;
    ListNode* tail;  // always 0
    ListNode* tailPred;
};

// A component's box: x, y, width, height, then two words only the toolkit interprets.
struct CompBox {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::int32_t toolkit1;
    std::int32_t toolkit2;
};

// An armed release: called with the object and the size it was armed with. A release of one
// argument (WObjDestroy, WPaneDestroy) ignores the size; cdecl makes that safe.
typedef void(HOST_CALL* CkptRelease)(void* object, std::int32_t size);

// Arms a one-argument release such as WObjDestroy: the toolkit calls it with the size too.
#define CKPT_RELEASE(fn) reinterpret_cast<CkptRelease>(reinterpret_cast<void (*)(void)>(fn))

// The window's resize procedure: the window, its user data, the new width and height.
typedef void(HOST_CALL* WResizeProc)(void* window, void* userData, std::int32_t width, std::int32_t height);

// A component's event function: the component's (or its pane's) data, the reporting component, a
// word the toolkit does not define, and the event's 32-bit value. Answers 1.
typedef std::int32_t(HOST_CALL* ICompEventFn)(void* data, ICompHandle component, void* unused,
                                              const std::int32_t* value);

// The item event record: row, column, click count, 0.
enum : int { kItemEventRow = 0, kItemEventColumn = 1, kItemEventClicks = 2, kItemEventWords = 4 };

// The tree pane's fourteen item callbacks. Each gets the pane's data first; items are the
// caller's own pointers, null being the top level.
typedef void(HOST_CALL* TreePaneUnusedSlot)(void);
struct TreePaneCallbacks {
    const char*(HOST_CALL* itemText)(void* data, void* item, std::int32_t column);                   // 0
    std::int32_t(HOST_CALL* itemIsOpen)(void* data, void* item);                                     // 1
    std::int32_t(HOST_CALL* itemChildCount)(void* data, void* item);                                 // 2
    void*(HOST_CALL* itemChildAt)(void* data, void* item, std::int32_t index);                       // 3
    TreePaneUnusedSlot slot4;                                                                        // 4
    void(HOST_CALL* moveNode)(void* data, void* moved, void* newParent, std::int32_t listPosition);  // 5
    TreePaneUnusedSlot slot6;                                                                        // 6
    void(HOST_CALL* itemSetOpen)(void* data, void* item, std::int32_t open);                         // 7
    std::int32_t(HOST_CALL* itemEvent)(void* data, void* item, std::int32_t column,
                                       const std::int32_t* event);  // 8
    TreePaneUnusedSlot slots9to13[5];                               // 9-13
};
static_assert(sizeof(TreePaneCallbacks) == 14 * sizeof(void (*)(void)), "fourteen slots");

// Component kinds.
constexpr std::int32_t kCompTextField = 102;
constexpr std::int32_t kCompScroller = 104;
constexpr std::int32_t kCompButtonGroup = 202;

// Checkpoints. A construction calls CkptBeginBuf and sets setjmp on the buffer; it arms each
// object the moment it exists and calls CkptEnd when all went well. A raised failure runs the armed
// releases, newest first, and returns to the setjmp with a nonzero value; CkptPropogate then
// answers 0 (give up: the frame is gone) or nonzero (run the body again: the frame stays, empty).
KX_API std::jmp_buf* HOST_CALL CkptBeginBuf(void);
KX_API void HOST_CALL CkptArm(CkptRelease release, void* object, std::int32_t size);
KX_API void HOST_CALL CkptEnd(void);
KX_API std::int32_t HOST_CALL CkptPropogate(void);

// The opening of a construction's checkpoint, written once for every construction. It is a macro
// because setjmp must run in the function that the failure returns to. A failure given up makes
// that function return failed; a retried one runs what follows this line again. From here to the
// construction's CkptEnd no object with a destructor may live: the jump back would pass over it.
#define CKPT_BEGIN_OR_RETURN(failed)                 \
    do {                                             \
        if (setjmp(*CkptBeginBuf()) != 0) {          \
            if (CkptPropogate() == 0) return failed; \
        }                                            \
    } while (0)

// Sized memory: a zero-filled block, never null (exhaustion raises a failure), given back with the
// size it was taken with. StdFreeArm is the release that frees an armed block.
KX_API void* HOST_CALL StdAlloc(std::int32_t size);
KX_API void HOST_CALL FreeHeap(void* block, std::int32_t size);
KX_API void HOST_CALL StdFreeArm(void* block, std::int32_t size);

// Lists.
KX_API void HOST_CALL NewList(NodeList* list);
KX_API void HOST_CALL AddHead(NodeList* list, ListNode* node);
KX_API void HOST_CALL AddTail(NodeList* list, ListNode* node);
KX_API void HOST_CALL Insert(NodeList* list, ListNode* node, ListNode* predecessor);  // null: at the head
KX_API void HOST_CALL Remove(ListNode* node);

// The input pump: handles the window's next input, callbacks running inside; 0, or -1 once the
// window is closed.
KX_API std::int32_t HOST_CALL WManGetInput(WObjHandle window, std::int32_t mode);

// Windows.
KX_API WObjHandle HOST_CALL WObjCreate(void* userData);
KX_API void HOST_CALL WObjSetTitle(WObjHandle window, const char* title);
KX_API void HOST_CALL WModConfigTag(WObjHandle window, TagType tag);
KX_API void HOST_CALL WObjSetSize(WObjHandle window, std::int32_t width, std::int32_t height);
KX_API void HOST_CALL WObjMinimumSize(WObjHandle window, std::int32_t width, std::int32_t height);
KX_API void HOST_CALL WObjMaximumSize(WObjHandle window, std::int32_t width, std::int32_t height);
KX_API void HOST_CALL WModResizeProc(WObjHandle window, WResizeProc proc);
KX_API void HOST_CALL WObjSetUserData(WObjHandle window, void* userData);
KX_API std::int32_t HOST_CALL WObjIsOpen(WObjHandle window);
KX_API void HOST_CALL WObjOpen(WObjHandle window);
KX_API void HOST_CALL WObjClose(WObjHandle window);
KX_API void HOST_CALL WObjDestroy(WObjHandle window);  // with its panes and their components

// Panes.
KX_API WPaneHandle HOST_CALL WPaneCreateTree(void* data, const TreePaneCallbacks* callbacks);
KX_API WPaneHandle HOST_CALL WPaneCreateComp(void);
KX_API void HOST_CALL WPaneDataSet(WPaneHandle pane, void* data);
KX_API void HOST_CALL WPaneSetWindow(WPaneHandle pane, WObjHandle window);
KX_API void HOST_CALL WPaneSetPosition(WPaneHandle pane, std::int32_t x, std::int32_t y, std::int32_t width,
                                       std::int32_t height);
// The pane follows the window: its left and top edges at the first two offsets from the window's,
// its right and bottom edges at the last two offsets from the window's right and bottom edges.
KX_API void HOST_CALL WPaneAutoPosition(WPaneHandle pane, std::int32_t left, std::int32_t top, std::int32_t right,
                                        std::int32_t bottom);
KX_API ICompHandle HOST_CALL WPaneCompAdd(WPaneHandle pane, std::int32_t kind);
KX_API void HOST_CALL WPaneCompSetEventFunc(WPaneHandle pane, ICompEventFn fn);
KX_API void HOST_CALL WPaneDestroy(WPaneHandle pane);  // with its components

// The tree pane.
KX_API void HOST_CALL TreePaneNumColSet(WPaneHandle pane, std::int32_t columns);
KX_API void HOST_CALL TreePaneColumnSet(WPaneHandle pane, std::int32_t column, const char* title, std::int32_t a,
                                        std::int32_t b);
// A negative width is a share: -3 and -2 split the pane three to two.
KX_API void HOST_CALL TreePaneColWidthSet(WPaneHandle pane, std::int32_t column, std::int32_t width);
KX_API void HOST_CALL TreePaneSelectType(WPaneHandle pane, std::int32_t type);
KX_API void HOST_CALL TreePaneScrollerSet(WPaneHandle pane, ICompHandle scroller);
KX_API void HOST_CALL TreePaneTopItemSet(WPaneHandle pane, std::int32_t row);
KX_API void HOST_CALL TreePaneUpdate(WPaneHandle pane);  // reads the rows again and redraws

// Components.
KX_API void HOST_CALL ICompSetUserData(ICompHandle comp, void* userData);
KX_API void HOST_CALL ICompSetBox(ICompHandle comp, const CompBox* box);
KX_API void HOST_CALL ICompGetBox(ICompHandle comp, CompBox* box);
KX_API void HOST_CALL ICompIdealBox(ICompHandle comp, CompBox* box);
KX_API void HOST_CALL ICompSetTrack(ICompHandle comp, std::int32_t track);
KX_API void HOST_CALL ICompSetOrientation(ICompHandle comp, std::int32_t orientation);
KX_API void HOST_CALL ICompSetEventFunc(ICompHandle comp, ICompEventFn fn);
KX_API void HOST_CALL ICompContainerSetRegion(ICompHandle comp, std::int32_t width, std::int32_t height);
KX_API void HOST_CALL ICompDLGSetButtons(ICompHandle comp, std::int32_t count);
KX_API void HOST_CALL ICompDLGSetItemLabel(ICompHandle comp, std::int32_t item, const char* label);
KX_API void HOST_CALL ICompDLGSetItemMode(ICompHandle comp, std::int32_t item, std::int32_t mode);
KX_API void HOST_CALL ICompSetLabel(ICompHandle comp, const char* label);
KX_API void HOST_CALL ICompSetText(ICompHandle comp, const char* text);  // copies the text
KX_API const char* HOST_CALL ICompText(ICompHandle comp);                // the toolkit's copy
