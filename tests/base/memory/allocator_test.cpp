// The allocator's settings. Freed memory used again: once asked for, a block below kLargePagesFrom
// comes in the pages of one freed before it, and a block of that size still in fresh memory of its
// own. A heap in large pages, tried in a child process so that this one's allocator is left as it
// was: the heap has grown by its size, advised, and blocks of many sizes are taken from it, none
// given back when freed, whether it held much free memory before or not. The settings are the
// system allocator's, so these tests are built without the sanitizers, whose allocator takes none.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/memory/fresh_memory.h"
#include "tests/base/memory/memory_map.h"

namespace {

using memory_test::kLargePage;
using memory_test::MappingAt;
using memory_test::MappingOf;

// Whether every whole page inside the block is present.
bool WholePagesPresent(const char* block, std::size_t bytes) {
    const auto page = std::uintptr_t(getpagesize());
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    const std::vector<bool> present =
        memory_test::Present(reinterpret_cast<const char*>(first), std::size_t((end - first) / page));
    return !present.empty() && std::all_of(present.begin(), present.end(), [](bool p) { return p; });
}

// Keeps the compiler from dropping a block's writes or the block itself.
void Keep(const void* block) { asm volatile("" : : "r"(block) : "memory"); }

TEST(FreedMemory, IsUsedAgainBelowTheLargePagesSizeAndNotFromIt) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "this allocator has no such setting";
#endif
    memory::ReuseFreedMemory();
    struct Case {
        std::size_t bytes;
        bool reused;
    };
    // The allocator keeps a few bytes beside each block: 64 KB below the size is safely below it.
    for (const Case c : {Case{memory::kLargePagesFrom - (64 << 10), true}, Case{memory::kLargePagesFrom, false}}) {
        char* freed = static_cast<char*>(std::malloc(c.bytes));
        ASSERT_NE(freed, nullptr);
        std::memset(freed, 0x5A, c.bytes);
        Keep(freed);
        void* after = std::malloc(4096);  // so that the freed block is not the heap's end
        Keep(after);
        std::free(freed);
        char* next = static_cast<char*>(std::malloc(c.bytes));
        ASSERT_NE(next, nullptr);
        Keep(next);
        EXPECT_EQ(WholePagesPresent(next, c.bytes), c.reused) << c.bytes;
        std::free(next);
        std::free(after);
    }
}

// What the child found, as its exit status.
enum HeapFinding { kHeapAsSaid = 0, kNotTaken, kNotGrown, kNotAdvised, kMappedApart, kGivenBack, kNotHeard };

// How the heap stands when it is asked for: as a process starts, or holding more free memory than
// the largest block it serves, in its middle, as a program that keeps freed memory leaves it for a
// child it starts.
enum class HeapBefore { Fresh, HoldingFreedMemory };

HeapFinding FindHeapInLargePages(HeapBefore heapBefore) {
    if (heapBefore == HeapBefore::HoldingFreedMemory) {
        memory::ReuseFreedMemory();
        void* const freed = std::malloc(memory::kLargePagesFrom - (64 << 10));
        void* const after = std::malloc(4096);  // so that the freed block is not the heap's end
        Keep(freed);
        Keep(after);
        std::free(freed);
    }
    const auto heapEnd = [] { return reinterpret_cast<std::uintptr_t>(sbrk(0)); };
    const std::uintptr_t before = heapEnd();
    if (!memory::HeapInLargePages()) return kNotTaken;
    const std::uintptr_t grown = heapEnd();
    if (grown < before + memory::kLargePageHeap) return kNotGrown;
    // Small blocks and large ones alike, each in the heap (the small ones may take room freed in
    // its old part), and in its advised part where they are past the first 2 MB boundary of the
    // growth.
    std::vector<char*> blocks;
    for (const std::size_t bytes :
         {std::size_t(64), std::size_t(256) << 10, std::size_t(8) << 20, std::size_t(24) << 20}) {
        char* const block = static_cast<char*>(std::malloc(bytes));
        std::memset(block, 0x5A, bytes);
        blocks.push_back(block);
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        const MappingAt mapping = MappingOf(block);
        if (mapping.name != "[heap]" || at + bytes > grown) return kMappedApart;
        if (at >= ((before + kLargePage - 1) & ~(kLargePage - 1)) && !mapping.advised) return kNotAdvised;
    }
    for (char* block : blocks) std::free(block);
    return heapEnd() == grown ? kHeapAsSaid : kGivenBack;
}

TEST(LargePageHeap, GrowsAdvisedAndHoldsBlocksOfEverySizeAndKeepsWhatIsFreed) {
    if (!memory_test::SystemHasLargePages()) GTEST_SKIP() << "this system has no transparent large pages";
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the allocator is not glibc's";
#endif
    for (const HeapBefore heapBefore : {HeapBefore::Fresh, HeapBefore::HoldingFreedMemory}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(FindHeapInLargePages(heapBefore));
        int status = 0;
        const HeapFinding found =
            waitpid(child, &status, 0) == child && WIFEXITED(status) ? HeapFinding(WEXITSTATUS(status)) : kNotHeard;
        EXPECT_EQ(found, kHeapAsSaid) << (heapBefore == HeapBefore::Fresh ? "fresh" : "holding freed memory");
    }
}

}  // namespace
