#include "platform/files/fresh_memory.h"

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace files {
namespace {

#if defined(__linux__)
// The advice for the whole pages of that size inside the block, if there are any. A system that
// does not take it answers with an error, and the block stays as it was.
void AdviseWholePages(const void* block, std::size_t bytes, std::uintptr_t page, int advice) {
    if (block == nullptr) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, advice);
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

}  // namespace files
