// Sized memory. Every block remembers the size it was taken with, and must be given back with
// exactly that size: a mismatch is a fault in the caller's bookkeeping, so it stops the program.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "standins/kxtools3/model.h"

namespace kx::detail {
namespace {

// Larger requests are taken for a corrupted size rather than a real need.
constexpr std::int32_t kLargestBlock = 64 * 1024 * 1024;

struct BlockEntry {
    void* block = nullptr;  // null: a free slot
    std::int32_t size = 0;
    long serial = 0;  // allocation order, for listing
};

// The live blocks by address, in one table open to its neighbours: a window builds and frees a
// node per Ostrod at every rebuild, and a node-based map would cost two allocations and a free
// list's walk each time. Probes run to the next free slot; a slot emptied pulls the entries after
// it back into place, so no marker of a removed entry is left behind.
class BlockTable {
public:
    BlockEntry* Find(void* block) {
        if (slots_.empty()) return nullptr;
        for (std::size_t at = Home(block);; at = Next(at)) {
            if (slots_[at].block == block) return &slots_[at];
            if (slots_[at].block == nullptr) return nullptr;
        }
    }
    void Insert(const BlockEntry& entry) {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        std::size_t at = Home(entry.block);
        while (slots_[at].block != nullptr) at = Next(at);
        slots_[at] = entry;
        ++count_;
    }
    void Erase(BlockEntry* entry) {
        std::size_t hole = static_cast<std::size_t>(entry - slots_.data());
        slots_[hole] = BlockEntry{};
        --count_;
        for (std::size_t at = Next(hole); slots_[at].block != nullptr; at = Next(at)) {
            // An entry whose probe from its home passes the hole moves into it.
            const std::size_t home = Home(slots_[at].block);
            const bool passes = hole <= at ? home <= hole || home > at : home <= hole && home > at;
            if (!passes) continue;
            slots_[hole] = slots_[at];
            slots_[at] = BlockEntry{};
            hole = at;
        }
    }
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const BlockEntry& entry : slots_)
            if (entry.block != nullptr) visit(entry);
    }
    void Clear() {
        slots_.clear();
        count_ = 0;
    }

private:
    // Blocks of one page of memory go to one run of slots, by their place in the page, and the
    // pages to runs far apart (the top bits of the page's number times 2^64 over the golden ratio):
    // a tree's nodes, taken and given back one after the other, then share a cache line or two a
    // page instead of costing a miss each, and a heap's regular strides make no long probes.
    std::size_t Home(const void* block) const {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block));
        const auto run = static_cast<std::size_t>(((address >> kPageBits) * 0x9E3779B97F4A7C15ull) >> shift_);
        return ((run << kRunBits) | ((address >> (kPageBits - kRunBits)) & ((1u << kRunBits) - 1))) &
               (slots_.size() - 1);
    }
    std::size_t Next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }
    void Grow() {
        std::vector<BlockEntry> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(kFewestSlots, 2 * old.size()), BlockEntry{});
        shift_ = 64 + kRunBits;
        for (std::size_t size = slots_.size(); size > 1; size /= 2) --shift_;
        count_ = 0;
        for (const BlockEntry& entry : old)
            if (entry.block != nullptr) Insert(entry);
    }

    static constexpr std::size_t kFewestSlots = 64;
    static constexpr int kPageBits = 12;
    static constexpr int kRunBits = 4;  // sixteen slots a page, one for each 256 bytes of it
    std::vector<BlockEntry> slots_;     // a power of two of them, at most half full
    std::size_t count_ = 0;
    int shift_ = 64;
};

struct Heap {
    BlockTable blocks;
    long nextSerial = 0;
};

Heap& TheHeap() {
    static Heap heap;
    return heap;
}

void Release(void* block, std::int32_t size, const char* operation) {
    Heap& heap = TheHeap();
    BlockEntry* found = heap.blocks.Find(block);
    if (found == nullptr)
        Fatal("%s(%p, %d): the block was never taken with StdAlloc or is already given back", operation, block, size);
    if (found->size != size)
        Fatal("%s(%p): the block was taken with size %d but given back with size %d", operation, block, found->size,
              size);
    heap.blocks.Erase(found);
    std::free(block);
}

}  // namespace

void ResetMemory() {
    Heap& heap = TheHeap();
    heap.blocks.ForEach([](const BlockEntry& entry) { std::free(entry.block); });
    heap.blocks.Clear();
}

}  // namespace kx::detail

namespace kx {

std::vector<LiveBlock> LiveBlocks() {
    std::vector<std::pair<long, LiveBlock>> ordered;
    detail::TheHeap().blocks.ForEach([&](const detail::BlockEntry& entry) {
        ordered.push_back({entry.serial, {entry.block, entry.size}});
    });
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LiveBlock> blocks;
    blocks.reserve(ordered.size());
    for (const auto& [serial, block] : ordered) blocks.push_back(block);
    return blocks;
}

}  // namespace kx

void* HOST_CALL StdAlloc(std::int32_t size) {
    kx::detail::CountFailable("StdAlloc");
    if (size <= 0 || size > kx::detail::kLargestBlock)
        kx::detail::Fatal("StdAlloc(%d): not a size a block can have", size);
    void* block = std::calloc(1, static_cast<std::size_t>(size));
    if (block == nullptr) kx::detail::RaiseFailure("StdAlloc");
    kx::detail::Heap& heap = kx::detail::TheHeap();
    heap.blocks.Insert({block, size, heap.nextSerial++});
    return block;
}

void HOST_CALL FreeHeap(void* block, std::int32_t size) { kx::detail::Release(block, size, "FreeHeap"); }

void HOST_CALL StdFreeArm(void* block, std::int32_t size) { kx::detail::Release(block, size, "StdFreeArm"); }
