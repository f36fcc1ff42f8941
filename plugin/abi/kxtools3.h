// The window toolkit library kxtools3: the 55 functions the module imports by name, and the
// records and callback types they take, each with its contract: when a callback is called, what it
// may call from inside, how long an answer lives, what each argument means, and which calls can
// raise a failure. Every function is cdecl and C-linked.
//
// Where the toolkit's own rules are silent, what the stand-in toolkit (standins/kxtools3) decided
// is marked "Stand-in:"; the module relies on no more than the rules unless it says so.
//
// Everything runs on the host's thread. The toolkit calls the module's callbacks only from inside
// its own calls: the input pump, TreePaneUpdate and a raised failure (stand-in: WObjOpen too, which
// reads the pane's rows).
//
// Failures. A call that creates a toolkit object or takes toolkit memory can raise a failure
// (StdAlloc when memory is exhausted, WObjCreate, WPaneCreateTree, WPaneCreateComp, WPaneCompAdd),
// so it is made only inside an open checkpoint of the function that builds (CKPT_BEGIN_OR_RETURN).
// A callback that builds opens its own checkpoint. Stand-in: those five raise and no other call
// does, and only when a test has asked for it; a failure raised with no checkpoint open, or inside
// an input pump whose checkpoint was opened outside it, stops the program with a message.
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
// runs from the first node while the node's successor is non-null. The list calls keep no memory
// of their own and never raise.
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

// An armed release: called by the toolkit while it raises a failure, for each object armed in the
// failing checkpoint, newest first, with the object and the size it was armed with. A release of
// one argument (WObjDestroy, WPaneDestroy) ignores the size; cdecl makes that safe. It must not
// raise. Stand-in: it may call into the toolkit (WObjDestroy does).
typedef void(HOST_CALL* CkptRelease)(void* object, std::int32_t size);

// Arms a one-argument release such as WObjDestroy: the toolkit calls it with the size too.
#define CKPT_RELEASE(fn) reinterpret_cast<CkptRelease>(reinterpret_cast<void (*)(void)>(fn))

// The window's resize procedure (WModResizeProc): called from inside WManGetInput once the user
// has resized the window, with the window (the toolkit's word; the module ignores it), the user
// data given to WObjSetUserData, and the window's new width and height. It may place the window's
// panes and components. Stand-in: the size is held to the window's minimum and maximum first.
typedef void(HOST_CALL* WResizeProc)(void* window, void* userData, std::int32_t width, std::int32_t height);

// A component's event function: called from inside WManGetInput when a component reports, with
// the component's user data and its own function (ICompSetUserData, ICompSetEventFunc), or else
// its pane's data and function (WPaneDataSet, WPaneCompSetEventFunc); the reporting component; a
// word the toolkit does not define; and the event's 32-bit value, readable for the call only. A
// button group reports a pressed button, its index the value (0 first); a scroller reports its new
// value when it moves. Answers 1. It may close its window (WObjClose): the pump then answers -1.
// Stand-in: a text field reports only when its text is committed (Enter), value 0, never at each
// change; a scroller's value is the row the user scrolled to, held to the rows the pane shows.
typedef std::int32_t(HOST_CALL* ICompEventFn)(void* data, ICompHandle component, void* unused,
                                              const std::int32_t* value);

// The item event record, four int32 that the toolkit fills and the module only reads: of them the
// toolkit's rules name only the click count, the third. Stand-in: the row's place among the rows
// shown, the column, the click count (1 a single click, 2 a double click), 0.
enum : int { kItemEventRow = 0, kItemEventColumn = 1, kItemEventClicks = 2, kItemEventWords = 4 };

// The tree pane's fourteen item callbacks, handed to WPaneCreateTree. Each gets the pane's data
// first (WPaneCreateTree's, or WPaneDataSet's since); items are the caller's own pointers, null
// being the top level. The pane keeps no tree of its own: it knows its rows only by asking, and it
// asks again whenever it reads its rows.
//
// The read callbacks (slots 0 to 3) run whenever the pane reads. Stand-in: it reads at WObjOpen,
// after every input that WManGetInput handles, and at TreePaneUpdate; it reads the rows shown
// depth-first, each list's members by index from 0 up to the count it was told (the read of a
// list is broken off by the reads below each open member), and of each row column 0's text, then
// column 1's, then whether it is open, then its child count. A read callback may read the mesh
// through the host, as itemText does here; it changes no list the pane is reading. Stand-in: a
// TreePaneUpdate from inside a read does nothing, the read in progress being that read.
//
// The action callbacks (slots 5, 7 and 8) run from inside WManGetInput, one per input. They may
// change the hierarchy, end and begin edits, build and pump a window of their own (a dialog) and
// call TreePaneUpdate, which reads the rows at once. The pane keeps the items of its last read and
// hands them back until it reads again, so a callback that destroys items calls TreePaneUpdate
// before it returns. Stand-in: the pump reads the rows again after every input all the same.
//
// Slots 4, 6 and 9 to 13 are null.
typedef void(HOST_CALL* TreePaneUnusedSlot)(void);
struct TreePaneCallbacks {
    // 0: the text of the item's cell in column (0 the first). The pane does not own it and copies
    // it before its next itemText call, so an answer need only hold until then (a buffer rewritten
    // at every call will do). Stand-in: the text is copied at once; null shows as empty text.
    const char*(HOST_CALL* itemText)(void* data, void* item, std::int32_t column);
    // 1: nonzero when the item's row shows its children. Asked of items only, never of null.
    std::int32_t(HOST_CALL* itemIsOpen)(void* data, void* item);
    // 2: the number of the item's children, or of the top-level rows for null.
    std::int32_t(HOST_CALL* itemChildCount)(void* data, void* item);
    // 3: the child of item (null: the top level) at 0-based index, or null when there is none.
    // Stand-in: asked for the indices of one list in order, from 0; a null answer ends that list.
    void*(HOST_CALL* itemChildAt)(void* data, void* item, std::int32_t index);
    TreePaneUnusedSlot slot4;  // 4
    // 5: the user dropped moved's row onto newParent's row, or at the top level (newParent null).
    // listPosition is the place in the list dropped into: 0 the first. The toolkit's rules say no
    // more; this module takes k > 0 as before the member at index k, and a place past the end (or
    // a negative one) as the end, so that a dropped row always lands in the list it was dropped
    // into. Stand-in: 0 for a drop onto a row; for a drop at the top level, the position the input
    // names, 0 or more; no drop is refused, not one onto the row itself or below it: the module
    // refuses those.
    void(HOST_CALL* moveNode)(void* data, void* moved, void* newParent, std::int32_t listPosition);
    TreePaneUnusedSlot slot6;  // 6
    // 7: the user expanded (open nonzero) or collapsed (0) the item's row. Stand-in: 1 or 0, and
    // only for a row with children.
    void(HOST_CALL* itemSetOpen)(void* data, void* item, std::int32_t open);
    // 8: an event on the item's cell in column, the item event record readable for the call only.
    // Answers 0.
    std::int32_t(HOST_CALL* itemEvent)(void* data, void* item, std::int32_t column, const std::int32_t* event);
    TreePaneUnusedSlot slots9to13[5];  // 9-13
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
// Stand-in: checkpoints nest, a failure returning to the newest one open, and CkptPropogate
// answers 0 unless a test asked for retries.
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
// size it was taken with. StdFreeArm is the release that frees an armed block. Stand-in: a block
// given back with another size, or twice, stops the program with a message.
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
// window is closed. mode is 1 (its meaning is the toolkit's). A callback may run a pump of its own
// for another window, a dialog's. Stand-in: the input comes from the input source a test or the
// host program set; with none, or when it has no more, the window is closed.
KX_API std::int32_t HOST_CALL WManGetInput(WObjHandle window, std::int32_t mode);

// Windows. The titles, labels and texts the module hands the toolkit are constants that outlive
// its objects, but for ICompSetText's, which the toolkit copies. Stand-in: it copies every text.
KX_API WObjHandle HOST_CALL WObjCreate(void* userData);
KX_API void HOST_CALL WObjSetTitle(WObjHandle window, const char* title);
KX_API void HOST_CALL WModConfigTag(WObjHandle window, TagType tag);
KX_API void HOST_CALL WObjSetSize(WObjHandle window, std::int32_t width, std::int32_t height);
KX_API void HOST_CALL WObjMinimumSize(WObjHandle window, std::int32_t width, std::int32_t height);
KX_API void HOST_CALL WObjMaximumSize(WObjHandle window, std::int32_t width, std::int32_t height);
KX_API void HOST_CALL WModResizeProc(WObjHandle window, WResizeProc proc);
KX_API void HOST_CALL WObjSetUserData(WObjHandle window, void* userData);
KX_API std::int32_t HOST_CALL WObjIsOpen(WObjHandle window);
KX_API void HOST_CALL WObjOpen(WObjHandle window);  // stand-in: its tree pane reads its rows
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
// Reads the rows again and redraws: the read callbacks run inside it.
KX_API void HOST_CALL TreePaneUpdate(WPaneHandle pane);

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
// The toolkit's copy of the field's text, read before anything else runs. Stand-in: it holds
// until the text changes or the component goes.
KX_API const char* HOST_CALL ICompText(ICompHandle comp);
