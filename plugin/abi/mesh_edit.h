// The host modeler's mesh-edit interface: the records the module reads and the operations it
// calls through them. All records are the host's; the module never allocates or frees one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/abi/host_call.h"

// Opaque 32-bit host handles. No polygon has the id 0; 0 means "none".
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

// One point as a scan or a query reports it. Read only; the host keeps it.
struct PointInfo {
    PointId id;                 // word 0
    HostWord hostWords1to3[3];  // words 1-3: the host's own, never read
    Vec3 position;              // word 4 (byte 16): the position as it stood when the edit began
};

// One polygon as a scan or a query reports it. Read only; the host keeps it. Eight words are
// read (32 bytes in the 32-bit module).
struct PolygonInfo {
    PolygonId id;               // word 0
    HostWord hostWords1to3[3];  // words 1-3: the host's own, never read
    std::int32_t pointCount;    // word 4 (byte 16)
    const PointId* points;      // word 5 (byte 20): first point first; readable for the whole edit
    HostWord hostWord6;         // word 6: the host's own, never read
    TagType type;               // word 7 (byte 28)
};

// Scan callbacks get the scan's data word first. 0 goes on; any other value stops the scan and
// becomes its result.
typedef std::int32_t(HOST_CALL* PointScanFn)(void* data, const PointInfo* point);
typedef std::int32_t(HOST_CALL* PolygonScanFn)(void* data, const PolygonInfo* polygon);

// The selector every scan passes as its last argument.
constexpr std::int32_t kScanSelector = 1;

// A PointId travels by value in a scan's data word.
inline void* WordOfPoint(PointId point) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(point)); }
inline PointId PointOfWord(void* data) { return static_cast<PointId>(reinterpret_cast<std::uintptr_t>(data)); }

// One edit granted by beginEdit. The host owns it; after endEdit it is never used again.
struct MeshEdit {
    EditState state;  // word 0: first argument of every operation below
    HostWord hostWord1;
    // word 2: applies the edit's changes to the mesh, in order; the edit is over. Result ignored.
    void(HOST_CALL* endEdit)(EditState, HostWord zero1, HostWord zero2);
    HostWord hostWords3to4[2];
    // word 5: calls back once per point until a callback answers nonzero; answers that, else 0.
    std::int32_t(HOST_CALL* scanPoints)(EditState, PointScanFn, void* data, std::int32_t selector);
    // word 6: the same over the polygons, in the mesh's polygon order. Scans nest.
    std::int32_t(HOST_CALL* scanPolygons)(EditState, PolygonScanFn, void* data, std::int32_t selector);
    // word 7: the point as it stood when the edit began; the record holds until the next queryPoint.
    const PointInfo*(HOST_CALL* queryPoint)(EditState, PointId);
    // word 8: the polygon, or null; the record holds until the next queryPolygon.
    const PolygonInfo*(HOST_CALL* queryPolygon)(EditState, PolygonId);
    HostWord hostWord9;
    // word 10: a new point at exactly that position; 0 when none could be made.
    PointId(HOST_CALL* createPoint)(EditState, const Vec3* position);
    HostWord hostWords11to15[5];
    // word 16: removes the point. Allowed from inside a point scan, on the point visited.
    void(HOST_CALL* removePoint)(EditState, PointId);
    HostWord hostWord17;
    // word 18: the point takes that position when the edit ends.
    void(HOST_CALL* movePoint)(EditState, PointId, const Vec3* position);
    HostWord hostWord19;
    // word 20: the polygon's point list becomes exactly these points; the host copies the array.
    void(HOST_CALL* setPolygonPoints)(EditState, PolygonId, std::int32_t count, const PointId* points);
    HostWord hostWord21;
    // word 22: sets the polygon's tag of that type to a copy of the text.
    void(HOST_CALL* setPolygonTag)(EditState, PolygonId, TagType, const char* text);
    HostWord hostWords23to28[6];
    // word 29: the tag's text, owned by the host, or null when the polygon has no such tag.
    const char*(HOST_CALL* getPolygonTag)(EditState, PolygonId, TagType);
};

// Given to the activation and valid for its whole run.
struct CommandContext {
    HostWord hostWords0to3[4];
    // word 4: a new edit, or null when the host refuses. Called without the context itself;
    // mode 0 at activation, 1 for every later edit.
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
