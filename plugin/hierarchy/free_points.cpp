// The free-point pass, in two scans or, without the memory for that, in a scan per point.
//
// The polygon scan gathers the points the polygons name, in the order they name them. A model's
// polygons mostly name its points in about the order the point scan visits them, so the point scan
// looks for each point it visits among the next few gathered points: a point found there is used,
// at the cost of a few comparisons. The points not found so are looked for afterwards among all the
// gathered points, through a table of those points: on a model whose two orders agree they are the
// free points and a few more, and on one whose orders do not agree they are every point, and the
// pass costs about what a table of every used point would.
#include "plugin/hierarchy/free_points.h"

#include "plugin/hierarchy/point_blocks.h"
#include "plugin/hierarchy/point_table.h"
#include "plugin/hierarchy/scratch_memory.h"

namespace {

// How many gathered points, from the first one not yet passed, a visited point is looked for
// among: enough to step over the points that neighbouring polygons of a surface name again. The
// blocks keep that many side by side wherever the window starts.
constexpr std::int32_t kMatchWindow = kPointsAfterBlock;
// The most unmatched points listed (16 million, as many as the point uses gathered); past that,
// or past the four million the table of them holds, the pass takes the per-point scans.
constexpr std::int32_t kMostUnmatched = 1 << 24;

struct UsedPoints {
    PointBlocks gathered;    // PointIds in the order the polygons name them
    std::int32_t next;       // the first gathered point the matching has not passed
    std::int32_t block;      // the block that holds it
    std::int32_t blockEnd;   // the index just past that block
    const PointId* at;       // where it is held
    ScratchArray unmatched;  // PointIds the point scan visited and did not find so, in scan order
};

// Answers 1, which stops the scan, once the memory cannot be had: the per-point scans take over.
std::int32_t HOST_CALL GatherUsedPoints(void* data, const PolygonInfo* polygon) {
    auto* gathered = static_cast<PointBlocks*>(data);
    const std::int32_t count = polygon->pointCount;
    if (count <= 0) return 0;
    return PointBlocksAppend(gathered, polygon->points, count) != 0 ? 0 : 1;
}

void StartMatching(UsedPoints* used) {
    PointBlocksSeal(&used->gathered);
    used->next = 0;
    used->block = 0;
    used->blockEnd = PointBlockSize(0);
    used->at = used->gathered.blockCount > 0 ? used->gathered.blocks[0] : nullptr;
}

// Moves the matching on by passed points, fewer than a window.
void Pass(UsedPoints* used, std::int32_t passed) {
    used->next += passed;
    used->at += passed;
    if (used->next < used->blockEnd || used->block + 1 >= used->gathered.blockCount) return;
    ++used->block;
    used->at = used->gathered.blocks[used->block] + (used->next - used->blockEnd);
    used->blockEnd += PointBlockSize(used->block);
}

std::int32_t HOST_CALL MatchPoint(void* data, const PointInfo* point) {
    auto* used = static_cast<UsedPoints*>(data);
    const std::int32_t left = used->gathered.count - used->next;
    const std::int32_t window = left < kMatchWindow ? left : kMatchWindow;
    const PointId* at = used->at;
    for (std::int32_t i = 0; i < window; ++i) {
        if (at[i] != point->id) continue;
        Pass(used, i + 1);
        return 0;
    }
    // Not found: the matching stays where it is, since the next point visited is most likely
    // among the same gathered points.
    ScratchArray* unmatched = &used->unmatched;
    auto* room = static_cast<PointId*>(ScratchAppend(unmatched));
    if (room == nullptr) return 1;
    *room = point->id;
    return 0;
}

// A bit for each unmatched point, at a place its id picks: a gathered point whose bit is clear is
// none of them, which is the answer for almost every gathered point while the unmatched points are
// a few hundred (one a row of a grid's million triangles is 500): 16,384 bits, 2 KiB on the stack,
// set a thirtieth at that.
constexpr std::int32_t kSieveBitsLog = 14;
constexpr std::int32_t kSieveBits = 1 << kSieveBitsLog;
constexpr std::int32_t kSieveWordBits = 64;

struct Sieve {
    std::uint64_t words[kSieveBits / kSieveWordBits];
};

std::uint32_t SieveBit(PointId point) { return (point * 0x2545F491u) >> (32 - kSieveBitsLog); }

void SieveAdd(Sieve* sieve, PointId point) {
    const std::uint32_t bit = SieveBit(point);
    sieve->words[bit / kSieveWordBits] |= std::uint64_t{1} << (bit % kSieveWordBits);
}

bool SieveMayHold(const Sieve* sieve, PointId point) {
    const std::uint32_t bit = SieveBit(point);
    return ((sieve->words[bit / kSieveWordBits] >> (bit % kSieveWordBits)) & 1u) != 0;
}

// While only a few points are unmatched, the gathered points are first compared with all of them
// a group at a time, in a loop without branches.
constexpr std::int32_t kFewUnmatched = 4;
constexpr std::int32_t kGroup = 16;

bool GroupHoldsOneOf(const PointId* group, PointId a, PointId b, PointId c, PointId d) {
    std::uint32_t holds = 0;
    for (std::int32_t i = 0; i < kGroup; ++i) {
        const PointId point = group[i];
        holds |= (point == a ? 1u : 0u) | (point == b ? 1u : 0u) | (point == c ? 1u : 0u) | (point == d ? 1u : 0u);
    }
    return holds != 0;
}

// Marks in found each unmatched point that one of the gathered points is. From the last gathered
// point back: a point the matching missed is most often one that a polygon named before the place
// the matching had reached, and the look stops once every unmatched point is found.
void MarkFound(const UsedPoints* used, PointTable* table, const Sieve* sieve, char* found) {
    const auto* unmatched = static_cast<const PointId*>(ScratchAt(&used->unmatched, 0));
    std::int32_t left = used->unmatched.count;
    PointId few[kFewUnmatched];
    for (std::int32_t i = 0; i < kFewUnmatched; ++i) few[i] = unmatched[i < left ? i : 0];
    const bool grouped = left <= kFewUnmatched;
    for (std::int32_t block = used->gathered.blockCount - 1; block >= 0 && left > 0; --block) {
        const PointId* gathered = used->gathered.blocks[block];
        for (std::int32_t end = PointBlockCount(&used->gathered, block); end > 0 && left > 0; end -= kGroup) {
            const std::int32_t start = end > kGroup ? end - kGroup : 0;
            if (grouped && end - start == kGroup && !GroupHoldsOneOf(gathered + start, few[0], few[1], few[2], few[3]))
                continue;
            for (std::int32_t i = end - 1; i >= start && left > 0; --i) {
                // Only what the sieve lets through is looked up, so only that is fetched ahead.
                if (i >= kPrefetchAhead && SieveMayHold(sieve, gathered[i - kPrefetchAhead]))
                    PointTablePrefetch(table, gathered[i - kPrefetchAhead]);
                if (!SieveMayHold(sieve, gathered[i])) continue;
                const std::int32_t at = PointTableTake(table, gathered[i]);
                if (at < 0) continue;
                found[at] = 1;
                --left;
            }
        }
    }
}

// Removes, in scan order, every unmatched point that no gathered point is. False, having removed
// nothing, when the memory for it cannot be had.
bool RemoveUnused(MeshEdit* edit, UsedPoints* used) {
    const std::int32_t count = used->unmatched.count;
    if (count == 0) return true;
    const auto* unmatched = static_cast<const PointId*>(ScratchAt(&used->unmatched, 0));
    PointTable table;
    PointTableInit(&table);
    // A char beside each unmatched point, 1 once a gathered point is it. The table could tell as
    // much (a point taken answers -1 - value), but asking it again for every unmatched point costs
    // a miss each where the points are many.
    ScratchArray found;
    ScratchInit(&found, 1, count);
    const bool ready = PointTableReserve(&table, count) != 0 && ScratchReserve(&found, count) != nullptr;
    if (ready) {
        Sieve sieve{};
        for (std::int32_t i = 0; i < count; ++i) {
            if (i + kPrefetchAhead < count) PointTablePrefetch(&table, unmatched[i + kPrefetchAhead]);
            PointTableAdd(&table, unmatched[i], i);
            SieveAdd(&sieve, unmatched[i]);
        }
        auto* marks = static_cast<char*>(ScratchAt(&found, 0));
        MarkFound(used, &table, &sieve, marks);
        // The edit reads the mesh as it stood when it began, so the points are removed once all of
        // them are known.
        for (std::int32_t i = 0; i < count; ++i) {
            if (marks[i] == 0) edit->removePoint(edit->state, unmatched[i]);
        }
    }
    ScratchFree(&found);
    PointTableFree(&table);
    return ready;
}

// The per-point pass's polygon-scan callback: data is the PointId sought, by value. The polygon's
// id when its point list holds that point, else 0.
std::int32_t HOST_CALL PolygonUsesPoint(void* data, const PolygonInfo* polygon) {
    PointId sought = PointOfWord(data);
    for (std::int32_t i = 0; i < polygon->pointCount; ++i) {
        if (polygon->points[i] == sought) return static_cast<std::int32_t>(polygon->id);
    }
    return 0;
}

// The per-point pass's point-scan callback: data is the MeshEdit scanned; removes the point when
// no polygon uses it. Always 0, so the scan visits every point.
std::int32_t HOST_CALL PruneFreePoints(void* data, const PointInfo* point) {
    auto* edit = static_cast<MeshEdit*>(data);
    PointId id = point->id;
    if (edit->scanPolygons(edit->state, PolygonUsesPoint, WordOfPoint(id), kScanSelector) == 0) {
        edit->removePoint(edit->state, id);
    }
    return 0;
}

}  // namespace

void FreePointsRemove(MeshEdit* edit) {
    UsedPoints used{{}, 0, 0, 0, nullptr, {}};
    PointBlocksInit(&used.gathered);
    ScratchInit(&used.unmatched, sizeof(PointId), kMostUnmatched);
    bool done = edit->scanPolygons(edit->state, GatherUsedPoints, &used.gathered, kScanSelector) == 0;
    if (done) {
        StartMatching(&used);
        done = edit->scanPoints(edit->state, MatchPoint, &used, kScanSelector) == 0 && RemoveUnused(edit, &used);
    }
    ScratchFree(&used.unmatched);
    PointBlocksFree(&used.gathered);
    if (!done) FreePointsRemoveByScans(edit);
}

void FreePointsRemoveByScans(MeshEdit* edit) { edit->scanPoints(edit->state, PruneFreePoints, edit, kScanSelector); }
