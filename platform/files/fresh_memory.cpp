#include "platform/files/fresh_memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#endif

namespace files {
namespace {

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
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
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
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    constexpr int kNeverTrimmed = 1 << 30;     // more than the heap's growth
    constexpr int kDefaultTopPad = 128 << 10;  // glibc's own
    static_assert(kLargePageHeap < std::size_t(kNeverTrimmed));
    // Nothing given back, blocks mapped apart only from the largest threshold on, and the heap's
    // next growth by kLargePageHeap beyond the block that needs it.
    mallopt(M_TRIM_THRESHOLD, kNeverTrimmed);
    mallopt(M_MMAP_THRESHOLD, int(kLargePagesFrom));  // the largest glibc takes
    if (mallopt(M_TOP_PAD, int(kLargePageHeap)) == 0) return false;
    // A block larger than all the heap's free memory makes it grow now; freed, it is the top again.
    // (It passes through a volatile, or the compiler drops the pair.)
    const std::uintptr_t before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* volatile grow = std::malloc(mallinfo2().fordblks + kLargePage);
    std::free(grow);
    const std::uintptr_t after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    mallopt(M_TOP_PAD, kDefaultTopPad);
    return after >= before + kLargePageHeap &&
           AdviseWholePages(reinterpret_cast<const void*>(before), after - before, kLargePage, MADV_HUGEPAGE);
#else
    return false;
#endif
}

}  // namespace files
