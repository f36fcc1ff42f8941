// Sized memory. Every block remembers the size it was taken with, and must be given back with
// exactly that size: a mismatch is a fault in the caller's bookkeeping, so it stops the program.
#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "standins/kxtools3/model.h"

namespace kx::detail {
namespace {

// Larger requests are taken for a corrupted size rather than a real need.
constexpr std::int32_t kLargestBlock = 64 * 1024 * 1024;

struct BlockEntry {
    std::int32_t size;
    long serial;  // allocation order, for listing
};

struct Heap {
    std::unordered_map<void*, BlockEntry> blocks;
    long nextSerial = 0;
};

Heap& TheHeap() {
    static Heap heap;
    return heap;
}

void Release(void* block, std::int32_t size, const char* operation) {
    Heap& heap = TheHeap();
    const auto found = heap.blocks.find(block);
    if (found == heap.blocks.end())
        Fatal("%s(%p, %d): the block was never taken with StdAlloc or is already given back", operation, block, size);
    if (found->second.size != size)
        Fatal("%s(%p): the block was taken with size %d but given back with size %d", operation, block,
              found->second.size, size);
    heap.blocks.erase(found);
    std::free(block);
}

}  // namespace

void ResetMemory() {
    Heap& heap = TheHeap();
    for (auto& [block, entry] : heap.blocks) std::free(block);
    heap.blocks.clear();
}

}  // namespace kx::detail

namespace kx {

std::vector<LiveBlock> LiveBlocks() {
    std::vector<std::pair<long, LiveBlock>> ordered;
    for (const auto& [block, entry] : detail::TheHeap().blocks) ordered.push_back({entry.serial, {block, entry.size}});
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
    heap.blocks[block] = {size, heap.nextSerial++};
    return block;
}

void HOST_CALL FreeHeap(void* block, std::int32_t size) { kx::detail::Release(block, size, "FreeHeap"); }

void HOST_CALL StdFreeArm(void* block, std::int32_t size) { kx::detail::Release(block, size, "StdFreeArm"); }
