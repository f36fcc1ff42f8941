// The table of point ids: linear probing over slots kept at most half full.
#include "plugin/hierarchy/point_table.h"

#include "plugin/abi/kxtools3.h"
#include "plugin/hierarchy/scratch_memory.h"

namespace {

constexpr std::int32_t kFirstCapacity = 1024;
// More than four million points, and the callers take the nested scans: the table would ask the
// toolkit for a block of more than 64 megabytes.
constexpr std::int32_t kMostCapacity = 1 << 23;

constexpr std::int32_t kSlotSize = sizeof(PointId);
constexpr std::int32_t kValueSize = sizeof(std::int32_t);
static_assert(static_cast<long long>(kMostCapacity) * (kSlotSize + kValueSize) < INT32_MAX, "a block fits int32");

std::int32_t BlockSize(const PointTable* table, std::int32_t capacity) {
    return capacity * (kSlotSize + (table->withValues != 0 ? kValueSize : 0));
}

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
std::uint32_t SlotOf(const PointTable* table, PointId point) {
    const std::uint32_t mask = static_cast<std::uint32_t>(table->capacity) - 1;
    std::uint32_t slot = Mix(point) & mask;
    while (table->points[slot] != 0 && table->points[slot] != point) slot = (slot + 1) & mask;
    return slot;
}

void Put(PointTable* table, std::uint32_t slot, PointId point, std::int32_t value) {
    table->points[slot] = point;
    if (table->values != nullptr) table->values[slot] = value;
    ++table->count;
}

void Lose(PointTable* table) {
    PointTableFree(table);
    table->lost = 1;
}

// Slots for at least twice wanted points, holding what the old ones held.
bool Grow(PointTable* table, std::int32_t wanted) {
    std::int32_t capacity = table->capacity == 0 ? kFirstCapacity : table->capacity;
    while (capacity / 2 < wanted) {
        if (capacity >= kMostCapacity) return false;
        capacity *= 2;
    }
    auto* block = static_cast<char*>(ScratchAlloc(BlockSize(table, capacity)));
    if (block == nullptr) return false;
    PointTable grown = *table;
    grown.points = reinterpret_cast<PointId*>(block);
    grown.values = table->withValues != 0 ? reinterpret_cast<std::int32_t*>(block + capacity * kSlotSize) : nullptr;
    grown.capacity = capacity;
    grown.count = 0;
    for (std::int32_t i = 0; i < table->capacity; ++i) {
        if (table->points[i] != 0)
            Put(&grown, SlotOf(&grown, table->points[i]), table->points[i], table->values ? table->values[i] : 0);
    }
    PointTableFree(table);
    *table = grown;
    return true;
}

}  // namespace

void PointTableInit(PointTable* table, std::int32_t withValues) {
    *table = PointTable{nullptr, nullptr, 0, 0, withValues != 0 ? 1 : 0, 0, 0, 0};
}

int PointTableReserve(PointTable* table, std::int32_t more) {
    if (table->lost != 0) return 0;
    if (more <= table->capacity / 2 - table->count) return 1;
    if (more > kMostCapacity - table->count || !Grow(table, table->count + more)) {
        Lose(table);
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
    const std::uint32_t slot = SlotOf(table, point);
    if (table->points[slot] == 0) Put(table, slot, point, value);
    return 1;
}

std::int32_t PointTableFind(const PointTable* table, PointId point) {
    if (point == 0) return table->holdsZero != 0 ? table->zeroValue : -1;
    if (table->capacity == 0) return -1;
    const std::uint32_t slot = SlotOf(table, point);
    if (table->points[slot] != point) return -1;
    return table->values != nullptr ? table->values[slot] : 0;
}

void PointTableFree(PointTable* table) {
    if (table->points != nullptr) FreeHeap(table->points, BlockSize(table, table->capacity));
    *table = PointTable{nullptr, nullptr, 0, 0, table->withValues, 0, 0, table->lost};
}
