// A small module built like the real one, for driving the stand-ins end to end: it begins an
// edit, lists the mesh's polygons in a tree pane (rows come only through the item callbacks),
// pumps the window's input, then tears down and ends the edit. A click tags the clicked polygon,
// a double click makes a point, so runs change the mesh. Compile definitions make the broken
// variants the loader must refuse, and a variant that leaves things behind.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "plugin/abi/kxtools3.h"
#include "plugin/abi/module_record.h"

#if defined(_WIN32)
#define TEST_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr std::int32_t kStartupToken = 4;
constexpr TagType kNameTag = TagMake("BONE");
constexpr const char* kClickedText = "clicked";
constexpr Vec3 kMadePoint = {1.5, -2.25, 3.0};
constexpr int kTextSize = 64;

struct Row {
    PolygonId polygon;
    char name[kTextSize];
    char type[kTextSize];
};

struct Listing {
    MeshEdit* edit;
    std::int32_t count;
    std::int32_t capacity;
    Row* rows;
};

std::int32_t HOST_CALL CountPolygon(void* data, const PolygonInfo*) {
    ++static_cast<Listing*>(data)->capacity;
    return 0;
}

std::int32_t HOST_CALL ListPolygon(void* data, const PolygonInfo* polygon) {
    Listing* listing = static_cast<Listing*>(data);
    Row* row = &listing->rows[listing->count++];
    row->polygon = polygon->id;
    const char* name = listing->edit->getPolygonTag(listing->edit->state, polygon->id, kNameTag);
    if (name) std::snprintf(row->name, kTextSize, "%s", name);
    else std::snprintf(row->name, kTextSize, "Polygon %d", listing->count);
    const TagType t = polygon->type;
    std::snprintf(row->type, kTextSize, "%c%c%c%c", char(t >> 24), char(t >> 16), char(t >> 8), char(t));
    return 0;
}

const char* HOST_CALL ItemText(void*, void* item, std::int32_t column) {
    Row* row = static_cast<Row*>(item);
    return column == 0 ? row->name : row->type;
}
std::int32_t HOST_CALL ItemIsOpen(void*, void*) { return 0; }
std::int32_t HOST_CALL ItemChildCount(void* data, void* item) { return item ? 0 : static_cast<Listing*>(data)->count; }
void* HOST_CALL ItemChildAt(void* data, void* item, std::int32_t index) {
    Listing* listing = static_cast<Listing*>(data);
    return item || index < 0 || index >= listing->count ? nullptr : &listing->rows[index];
}
void HOST_CALL MoveNode(void*, void*, void*, std::int32_t) {}
void HOST_CALL ItemSetOpen(void*, void*, std::int32_t) {}
std::int32_t HOST_CALL ItemEvent(void* data, void* item, std::int32_t, const std::int32_t* event) {
    Listing* listing = static_cast<Listing*>(data);
    Row* row = static_cast<Row*>(item);
    if (!row) return 0;
    if (event[kItemEventClicks] == 1)
        listing->edit->setPolygonTag(listing->edit->state, row->polygon, kNameTag, kClickedText);
    if (event[kItemEventClicks] == 2) listing->edit->createPoint(listing->edit->state, &kMadePoint);
    return 0;
}

const TreePaneCallbacks kCallbacks = {
    ItemText,       /* itemText */
    ItemIsOpen,     /* itemIsOpen */
    ItemChildCount, /* itemChildCount */
    ItemChildAt,    /* itemChildAt */
    nullptr,        /* slot4 */
    MoveNode,       /* moveNode */
    nullptr,        /* slot6 */
    ItemSetOpen,    /* itemSetOpen */
    ItemEvent,      /* itemEvent */
    {},             /* slots 9-13 */
};

// The window and the rows, built inside one checkpoint; null when a failure was raised.
WObjHandle WindowCreate(Listing* listing) {
    WObjHandle window = nullptr;
    std::jmp_buf* frame = CkptBeginBuf();
    if (setjmp(*frame) != 0 && CkptPropogate() == 0) return nullptr;
    listing->rows = static_cast<Row*>(StdAlloc(static_cast<std::int32_t>(sizeof(Row)) * (listing->capacity + 1)));
    CkptArm(StdFreeArm, listing->rows, static_cast<std::int32_t>(sizeof(Row)) * (listing->capacity + 1));
    window = WObjCreate(listing);
    CkptArm(CKPT_RELEASE(WObjDestroy), window, 0);
    WObjSetTitle(window, "Test Module");
    WPaneHandle pane = WPaneCreateTree(listing, &kCallbacks);
    WPaneSetWindow(pane, window);
    TreePaneNumColSet(pane, 2);
    CkptEnd();
    return window;
}

std::int32_t HOST_CALL Startup() { return kStartupToken; }
void HOST_CALL Shutdown() {}

std::int32_t HOST_CALL Activate(std::int32_t version, HostWord, CommandContext* context) {
    if (version != kActivationInterfaceVersion) return 1;
    Listing listing = {};
    listing.edit = context->beginEdit(0, 0, kEditModeActivation);
    if (!listing.edit) return 0;
    listing.edit->scanPolygons(listing.edit->state, CountPolygon, &listing, kScanSelector);
    WObjHandle window = WindowCreate(&listing);
    if (window) {
        listing.edit->scanPolygons(listing.edit->state, ListPolygon, &listing, kScanSelector);
        WObjOpen(window);
        while (WManGetInput(window, 1) >= 0) {}
#if !defined(TEST_MODULE_LEAKS)
        WObjDestroy(window);
        FreeHeap(listing.rows, static_cast<std::int32_t>(sizeof(Row)) * (listing.capacity + 1));
#endif
    }
#if !defined(TEST_MODULE_LEAKS)
    listing.edit->endEdit(listing.edit->state, 0, 0);
#endif
    return 0;
}

#if defined(TEST_MODULE_BAD_SYNC)
constexpr std::uint32_t kSync = kModuleSyncNumber + 1;
#else
constexpr std::uint32_t kSync = kModuleSyncNumber;
#endif
#if defined(TEST_MODULE_BAD_VERSION)
constexpr std::int32_t kVersion = kModuleVersion - 1;
#else
constexpr std::int32_t kVersion = kModuleVersion;
#endif

// Without the server, a server of another class under the same name must not be taken for it.
const ServerEntry kServers[] = {
#if defined(TEST_MODULE_NO_SERVER)
    {"OtherClass", "OstrodTree", Activate, 0},
#else
    {"CommandSequence", "OstrodTree", Activate, 0},
#endif
    {nullptr, nullptr, nullptr, 0},
};

}  // namespace

#if defined(TEST_MODULE_NO_RECORD)
TEST_MODULE_EXPORT const ModuleRecord some_other_record = {kSync,   kVersion, kModulePlatformCode,
                                                           Startup, Shutdown, kServers};
#else
TEST_MODULE_EXPORT const ModuleRecord _mod_descrip = {kSync,   kVersion, kModulePlatformCode,
                                                      Startup, Shutdown, kServers};
#endif
