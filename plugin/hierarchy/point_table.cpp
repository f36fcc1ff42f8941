// The table of point ids: linear probing over slots kept at most half full.
#include "plugin/hierarchy/point_table.h"

#include "plugin/abi/kxtools3.h"
#include "plugin/hierarchy/scratch_memory.h"

namespace {

constexpr std::int32_t kFirstCapacity = 1024;
// More than four million points, and the callers take the nested scans: the table would ask the
// toolkit for a block of more than 64 megabytes.
constexpr std::int32_t kMostCapacity = 1 << 23;

static_assert(static_cast<long long>(kMostCapacity) * sizeof(PointSlot) < INT32_MAX, "a block fits int32");

std::int32_t BlockSize(std::int32_t capacity) { return capacity * static_cast<std::int32_t>(sizeof(PointSlot)); }

// The finalizer of MurmurHash3: every bit of the id moves every bit of the slot.
std::uint32_t Mix(std::uint32_t id) {
    id ^= id >> 16;
    id *= 0x85EBCA6Bu;
    id ^= id >> 13;
    id *= 0xC2B2AE35u;
    id ^= id >> 16;
    return id;
}

// The slot that holds point, or the free slot where it would go.
PointSlot* SlotOf(const PointTable* table, PointId point) {
    const std::uint32_t mask = static_cast<std::uint32_t>(table->capacity) - 1;
    std::uint32_t slot = Mix(point) & mask;
    while (table->slots[slot].point != 0 && table->slots[slot].point != point) slot = (slot + 1) & mask;
    return &table->slots[slot];
}

// Slots for at least twice wanted points, holding what the old ones held.
bool Grow(PointTable* table, std::int32_t wanted) {
    std::int32_t capacity = table->capacity == 0 ? kFirstCapacity : table->capacity;
    while (capacity / 2 < wanted) {
        if (capacity >= kMostCapacity) return false;
        capacity *= 2;
    }
    auto* slots = static_cast<PointSlot*>(ScratchAlloc(BlockSize(capacity)));
    if (slots == nullptr) return false;
    PointTable grown = *table;
    grown.slots = slots;
    grown.capacity = capacity;
    for (std::int32_t i = 0; i < table->capacity; ++i) {
        if (table->slots[i].point != 0) *SlotOf(&grown, table->slots[i].point) = table->slots[i];
    }
    PointTableFree(table);
    *table = grown;
    return true;
}

}  // namespace

void PointTableInit(PointTable* table) { *table = PointTable{nullptr, 0, 0, 0, 0, 0}; }

int PointTableReserve(PointTable* table, std::int32_t more) {
    if (table->lost != 0) return 0;
    if (more <= table->capacity / 2 - table->count) return 1;
    if (more > kMostCapacity - table->count || !Grow(table, table->count + more)) {
        ScratchLose(table, PointTableFree);
        return 0;
    }
    return 1;
}

int PointTableAdd(PointTable* table, PointId point, std::int32_t value) {
    if (point == 0) {
        if (table->lost != 0) return 0;
        if (table->holdsZero == 0) table->zeroValue = value;
        table->holdsZero = 1;
        return 1;
    }
    if (PointTableReserve(table, 1) == 0) return 0;
    PointSlot* slot = SlotOf(table, point);
    if (slot->point == 0) {
        *slot = PointSlot{point, value};
        ++table->count;
    }
    return 1;
}

std::int32_t PointTableFind(const PointTable* table, PointId point) {
    if (point == 0) return table->holdsZero != 0 ? table->zeroValue : -1;
    if (table->capacity == 0) return -1;
    const PointSlot* slot = SlotOf(table, point);
    return slot->point == point ? slot->value : -1;
}

std::int32_t PointTableTake(PointTable* table, PointId point) {
    std::int32_t* value = nullptr;
    if (point == 0) {
        if (table->holdsZero != 0) value = &table->zeroValue;
    } else if (table->capacity != 0) {
        PointSlot* slot = SlotOf(table, point);
        if (slot->point == point) value = &slot->value;
    }
    if (value == nullptr || *value < 0) return -1;
    const std::int32_t taken = *value;
    *value = -1 - taken;
    return taken;
}

void PointTablePrefetch(const PointTable* table, PointId point) {
    if (table->capacity == 0) return;
    __builtin_prefetch(&table->slots[Mix(point) & (static_cast<std::uint32_t>(table->capacity) - 1)]);
}

void PointTableFree(PointTable* table) {
    if (table->slots != nullptr) FreeHeap(table->slots, BlockSize(table->capacity));
    *table = PointTable{nullptr, 0, 0, 0, 0, table->lost};
}
