// The build's second pass from an index of the Ostrods' start points and tips.
#include "plugin/hierarchy/parent_index.h"

#include <cstdint>
#include <utility>

namespace {

// More Ostrods than this, and the build takes the nested scans: the records would ask the toolkit
// for blocks of tens of megabytes.
constexpr std::int32_t kMostRecords = 1 << 20;

constexpr std::uint32_t kHasStart = 1u;
constexpr std::uint32_t kHasTip = 2u;
// At a tree's representative: the tree's top-level node has been linked below one of its own
// descendants, so the tree is a ring that the top level no longer reaches.
constexpr std::uint32_t kCutOff = 4u;

struct OstrodRecord {
    OstrodNode* node;  // null when the node could not be made
    PointId start;
    PointId tip;
    std::uint32_t flags;
    std::int32_t up;    // the next record towards its tree's representative; itself there
    std::int32_t size;  // at a representative: the records of its tree
    std::int32_t top;   // at a representative: the record whose node is the tree's top-level node
};

static_assert(static_cast<long long>(kMostRecords) * sizeof(OstrodRecord) < INT32_MAX, "a block size fits int32");

OstrodRecord* Records(const ParentIndex* index) { return static_cast<OstrodRecord*>(ScratchAt(&index->records, 0)); }

// Each tip point with the first record, in scan order, whose tip it is. False when the memory for
// it could not be had.
bool TableTips(ParentIndex* index) {
    const OstrodRecord* records = Records(index);
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < index->records.count; ++i) count += (records[i].flags & kHasTip) != 0 ? 1 : 0;
    if (PointTableReserve(&index->tips, count) == 0) return false;
    for (std::int32_t i = 0; i < index->records.count; ++i) {
        if ((records[i].flags & kHasTip) != 0) PointTableAdd(&index->tips, records[i].tip, i);
    }
    return true;
}

std::int32_t TreeOf(OstrodRecord* records, std::int32_t i) {
    while (records[i].up != i) {
        records[i].up = records[records[i].up].up;  // halves the path for the next search
        i = records[i].up;
    }
    return i;
}

// The tree of representative below now hangs from the top of the tree of above.
void Join(OstrodRecord* records, std::int32_t below, std::int32_t above) {
    std::int32_t top = records[above].top;
    if (records[below].size > records[above].size) std::swap(below, above);
    records[below].up = above;
    records[above].size += records[below].size;
    records[above].top = top;
}

// Pass 2's visit of the i-th Ostrod, with the steps and answers of the nested search.
void LinkRecord(ParentIndex* index, std::int32_t i) {
    OstrodRecord* records = Records(index);
    OstrodNode* node = records[i].node;
    if (node == nullptr || (records[i].flags & kHasStart) == 0) return;
    std::int32_t found = PointTableFind(&index->tips, records[i].start);
    if (found < 0 || node->parent != nullptr) return;
    OstrodNode* parent = records[found].node;
    if (parent == nullptr) return;
    std::int32_t tree = TreeOf(records, found);
    if ((records[tree].flags & kCutOff) != 0) return;  // the whole-hierarchy search finds it no more
    Remove(&node->link);
    AddTail(&parent->children, &node->link);
    node->parent = parent;
    HierarchyListsChanged(node->owner);
    // Until its own visit a node is the top of its tree, so a parent in the same tree lies below
    // it: the link closes a ring.
    if (records[tree].top == i) {
        records[tree].flags |= kCutOff;
    } else {
        Join(records, TreeOf(records, i), tree);
    }
}

}  // namespace

void ParentIndexInit(ParentIndex* index) {
    ScratchInit(&index->records, sizeof(OstrodRecord), kMostRecords);
    PointTableInit(&index->tips);
}

void ParentIndexRecord(ParentIndex* index, const PolygonInfo* polygon, OstrodNode* node) {
    auto* record = static_cast<OstrodRecord*>(ScratchAppend(&index->records));
    if (record == nullptr) return;
    const std::int32_t self = index->records.count - 1;
    *record = OstrodRecord{node, 0, 0, 0, self, 1, self};
    if (polygon->pointCount >= 1) {
        record->start = polygon->points[0];
        record->flags |= kHasStart;
    }
    if (polygon->pointCount >= kPointsWithTip) {
        record->tip = polygon->points[1];
        record->flags |= kHasTip;
    }
}

int ParentIndexLink(ParentIndex* index) {
    if (index->records.lost != 0 || !TableTips(index)) return 0;
    for (std::int32_t i = 0; i < index->records.count; ++i) LinkRecord(index, i);
    return 1;
}

void ParentIndexFree(ParentIndex* index) {
    ScratchFree(&index->records);
    PointTableFree(&index->tips);
}
