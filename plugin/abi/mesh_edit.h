// The host modeler's mesh-edit interface: the records the module reads and the operations it
// calls through them, each with its contract. All records are the host's; the module never
// allocates or frees one. Where the host's own rules are silent, what the stand-in host
// (standins/modeler) decided is marked "Stand-in:"; the module relies on no more than the rules
// unless it says so.
//
// Everything runs on the host's thread, the activation's: its first edit before the window opens,
// every later one from inside the toolkit's callbacks. No operation raises a toolkit failure. An
// edit's changes reach the mesh when it ends, and edits begun later see them. Stand-in: every read
// of an edit (scans, queries, tags) reports the mesh as it stood when the edit began, also after
// the edit's own changes, which are applied in the order they were made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/abi/host_call.h"

// Opaque 32-bit host handles. No polygon has the id 0; 0 means "none" for a polygon, and
// createPoint answers it when it made none. The rules do not say a point cannot have the id 0, so
// the module's tables of points keep id 0 apart rather than take it for an empty place. Stand-in:
// its ids are never 0, and never indices.
using PolygonId = std::uint32_t;
using PointId = std::uint32_t;

// Four letters in one 32-bit word, the first letter in the most significant byte. Compared as a
// number, never as a string.
using TagType = std::uint32_t;

constexpr TagType TagMake(char a, char b, char c, char d) {
    return (TagType(std::uint8_t(a)) << 24) | (TagType(std::uint8_t(b)) << 16) | (TagType(std::uint8_t(c)) << 8) |
           TagType(std::uint8_t(d));
}

constexpr TagType TagMake(const char (&code)[5]) { return TagMake(code[0], code[1], code[2], code[3]); }

static_assert(TagMake("BONE") == 0x424F4E45u);

// A position in the host's units. Always passed to the host by pointer.
struct Vec3 {
    double x;
    double y;
    double z;
};

// The state handle of one edit: the first argument of every MeshEdit operation.
typedef struct HostEditState* EditState;

// One point as a scan or a query reports it. Read only; the host keeps it, for as long as the
// operation that answered it says.
struct PointInfo {
    PointId id;                 // word 0
    HostWord hostWords1to3[3];  // words 1-3: the host's own, never read
    Vec3 position;              // word 4 (byte 16): the position as it stood when the edit began
};

// One polygon as a scan or a query reports it. Read only; the host keeps it, for as long as the
// operation that answered it says. Eight words are read (32 bytes in the 32-bit module).
struct PolygonInfo {
    PolygonId id;               // word 0
    HostWord hostWords1to3[3];  // words 1-3: the host's own, never read
    std::int32_t pointCount;    // word 4 (byte 16)
    const PointId* points;      // word 5 (byte 20): first point first; readable for the whole edit
    HostWord hostWord6;         // word 6: the host's own, never read
    TagType type;               // word 7 (byte 28)
};

// Scan callbacks get the scan's data word first, then the point or polygon visited, readable for
// the call only. 0 goes on; any other value stops the scan and becomes its result. From inside, a
// callback may use the same edit: read it, scan it again (scans nest), record changes, and, in a
// point scan, remove the point visited. Stand-in: a callback may even end the edit; the scan goes
// on over the mesh as the edit began.
typedef std::int32_t(HOST_CALL* PointScanFn)(void* data, const PointInfo* point);
typedef std::int32_t(HOST_CALL* PolygonScanFn)(void* data, const PolygonInfo* polygon);

// The selector every scan passes as its last argument; its meaning is the host's.
constexpr std::int32_t kScanSelector = 1;

// A PointId travels by value in a scan's data word.
inline void* WordOfPoint(PointId point) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(point)); }
inline PointId PointOfWord(void* data) { return static_cast<PointId>(reinterpret_cast<std::uintptr_t>(data)); }

// One edit granted by beginEdit. The host owns it; after endEdit it is never used again (stand-in:
// a call on it then stops the program with a message).
struct MeshEdit {
    EditState state;  // word 0: first argument of every operation below
    HostWord hostWord1;
    // word 2: applies the edit's changes to the mesh, in the order they were made; the edit is
    // over, and edits begun later see the changes. Called with 0, 0; result ignored. Stand-in: a
    // change that names a point or polygon not in the mesh is skipped, and a point removed while a
    // polygon still names it is taken out of that polygon, each noted as a fault.
    void(HOST_CALL* endEdit)(EditState, HostWord zero1, HostWord zero2);
    HostWord hostWords3to4[2];
    // word 5: calls back once per point, in the mesh's point order, until a callback answers
    // nonzero; answers that, else 0. Stand-in: the points as the edit began; a point this edit
    // made is not visited.
    std::int32_t(HOST_CALL* scanPoints)(EditState, PointScanFn, void* data, std::int32_t selector);
    // word 6: the same over the polygons, in the mesh's polygon order. Stand-in: each record's
    // point list stays readable until the edit ends.
    std::int32_t(HOST_CALL* scanPolygons)(EditState, PolygonScanFn, void* data, std::int32_t selector);
    // word 7: the point as it stood when the edit began, even after movePoint on it; never null for
    // a point of a polygon of the mesh. The record holds until the next queryPoint. Stand-in: a
    // point this edit made reports where it was made; an id the edit does not know answers null.
    const PointInfo*(HOST_CALL* queryPoint)(EditState, PointId);
    // word 8: the polygon, or null. The record holds across queryPoint and movePoint until the next
    // queryPolygon; the point list it names stays readable after further queries of the same edit.
    // Stand-in: the record is rewritten by every queryPolygon, null answers included, and tests
    // can make it answer null.
    const PolygonInfo*(HOST_CALL* queryPolygon)(EditState, PolygonId);
    HostWord hostWord9;
    // word 10: a new point at exactly that position, in the mesh once the edit ends; 0 when none
    // could be made. Stand-in: 0 for a position that is not finite, or when a test asks for it.
    PointId(HOST_CALL* createPoint)(EditState, const Vec3* position);
    HostWord hostWords11to15[5];
    // word 16: removes the point when the edit ends. Allowed from inside a point scan, on the point
    // visited.
    void(HOST_CALL* removePoint)(EditState, PointId);
    HostWord hostWord17;
    // word 18: the point takes that position when the edit ends; the edit's queryPoint goes on
    // reporting where it stood.
    void(HOST_CALL* movePoint)(EditState, PointId, const Vec3* position);
    HostWord hostWord19;
    // word 20: the polygon's point list becomes exactly these points, in this order, when the edit
    // ends; the host copies the array, which the caller may reuse at once.
    void(HOST_CALL* setPolygonPoints)(EditState, PolygonId, std::int32_t count, const PointId* points);
    HostWord hostWord21;
    // word 22: sets the polygon's tag of that type to a copy of the text when the edit ends.
    // Stand-in: the edit's getPolygonTag goes on reporting the text as it stood.
    void(HOST_CALL* setPolygonTag)(EditState, PolygonId, TagType, const char* text);
    HostWord hostWords23to28[6];
    // word 29: the tag's text, or null when the polygon has no such tag. The text is the host's.
    // Stand-in: it holds until the edit ends.
    const char*(HOST_CALL* getPolygonTag)(EditState, PolygonId, TagType);
};

// Given to the activation and valid for its whole run.
struct CommandContext {
    HostWord hostWords0to3[4];
    // word 4: a new edit, or null when the host refuses. Called without the context itself, with
    // 0, 0 and the mode: 0 at activation, 1 for every later edit (moves and refreshes, from inside
    // the toolkit's callbacks). Stand-in: one edit at a time, so a beginEdit while another edit is
    // open answers null; tests can refuse chosen calls.
    MeshEdit*(HOST_CALL* beginEdit)(HostWord zero1, HostWord zero2, std::int32_t mode);
};

constexpr std::int32_t kEditModeActivation = 0;
constexpr std::int32_t kEditModeLater = 1;

#define HOST_WORD_AT(record, field, word) \
    static_assert(offsetof(record, field) == (word) * sizeof(HostWord), #record "." #field " sits at word " #word)

HOST_WORD_AT(PointInfo, id, 0);
HOST_WORD_AT(PointInfo, position, 4);
HOST_WORD_AT(PolygonInfo, id, 0);
HOST_WORD_AT(PolygonInfo, pointCount, 4);
HOST_WORD_AT(PolygonInfo, points, 5);
HOST_WORD_AT(PolygonInfo, type, 7);
static_assert(sizeof(PolygonInfo) == 8 * sizeof(HostWord), "a PolygonInfo is eight words");
HOST_WORD_AT(MeshEdit, state, 0);
HOST_WORD_AT(MeshEdit, endEdit, 2);
HOST_WORD_AT(MeshEdit, scanPoints, 5);
HOST_WORD_AT(MeshEdit, scanPolygons, 6);
HOST_WORD_AT(MeshEdit, queryPoint, 7);
HOST_WORD_AT(MeshEdit, queryPolygon, 8);
HOST_WORD_AT(MeshEdit, createPoint, 10);
HOST_WORD_AT(MeshEdit, removePoint, 16);
HOST_WORD_AT(MeshEdit, movePoint, 18);
HOST_WORD_AT(MeshEdit, setPolygonPoints, 20);
HOST_WORD_AT(MeshEdit, setPolygonTag, 22);
HOST_WORD_AT(MeshEdit, getPolygonTag, 29);
HOST_WORD_AT(CommandContext, beginEdit, 4);

#undef HOST_WORD_AT

// In the 32-bit module the byte offsets are the host's exactly.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(PolygonInfo, pointCount) == 16 && offsetof(PolygonInfo, points) == 20);
static_assert(offsetof(PolygonInfo, type) == 28 && sizeof(PolygonInfo) == 32);
static_assert(offsetof(PointInfo, id) == 0 && offsetof(PointInfo, position) == 16);
static_assert(offsetof(MeshEdit, getPolygonTag) == 116 && offsetof(CommandContext, beginEdit) == 16);
#endif
