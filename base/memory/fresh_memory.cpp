#include "base/memory/fresh_memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#endif

namespace memory {
namespace {

[[maybe_unused]] constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

#if defined(__linux__)
// The advice for the whole pages of that size inside the block, if there are any; whether the
// system took it. A system that does not answers with an error, and the block stays as it was.
bool AdviseWholePages(const void* block, std::size_t bytes, std::uintptr_t page, int advice) {
    if (block == nullptr) return false;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    return end > first && madvise(reinterpret_cast<void*>(first), end - first, advice) == 0;
}
#endif

}  // namespace

void AdviseLargePages(const void* block, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kLargePagesFrom) AdviseWholePages(block, bytes, kLargePage, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void ReuseFreedMemory() {
#if defined(__GLIBC__)
    // The allocator's own threshold starts at 128 KB and grows only to the size of the last such
    // block freed; its largest is kLargePagesFrom. Memory freed at the end of the heap is kept up
    // to that size too, rather than given back to the system at once.
    mallopt(M_MMAP_THRESHOLD, int(kLargePagesFrom));
    mallopt(M_TRIM_THRESHOLD, int(kLargePagesFrom));
#endif
}

void MakePresent(const void* block, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    AdviseWholePages(block, bytes, page, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

bool HeapInLargePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr int kNeverTrimmed = 1 << 30;     // more than the heap's growth
    constexpr int kDefaultTopPad = 128 << 10;  // glibc's own
    static_assert(kLargePageHeap < std::size_t(kNeverTrimmed));
    // Blocks mapped apart only from kLargePagesFrom on, nothing given back, and the heap's next
    // growth by kLargePageHeap beyond the block that needs it.
    ReuseFreedMemory();
    mallopt(M_TRIM_THRESHOLD, kNeverTrimmed);
    if (mallopt(M_TOP_PAD, int(kLargePageHeap)) == 0) return false;
    // Blocks just below kLargePagesFrom are taken until one makes the heap grow; freed, that one is
    // the top again. Those before it were memory the heap held free already (in the import's child,
    // freed by its caller, and a copy of each of its pages the caller still has to be made when
    // written): they are kept, so that the blocks to come are made in the growth. (Each passes
    // through a volatile, or the compiler drops the pair.)
    constexpr std::size_t kTaken = kLargePagesFrom - kLargePage;
    constexpr int kMostTaken = 64;  // 1.9 GB of free memory: beyond that the heap is left as it is
    const std::uintptr_t before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    for (int taken = 0; taken < kMostTaken; ++taken) {  // NOLINT(clang-analyzer-unix.Malloc): kept
        void* volatile block = std::malloc(kTaken);
        if (block == nullptr) break;
        if (reinterpret_cast<std::uintptr_t>(sbrk(0)) != before) {
            std::free(block);
            break;
        }
    }
    const std::uintptr_t after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, kDefaultTopPad);
    return after >= before + kLargePageHeap &&
           AdviseWholePages(reinterpret_cast<const void*>(before), after - before, kLargePage, MADV_HUGEPAGE);
#else
    return false;
#endif
}

}  // namespace memory
