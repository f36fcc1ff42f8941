// Freed memory used again: once asked for, a block below kLargePagesFrom comes in the pages of one
// freed before it, and a block of that size still in fresh memory of its own. The setting is the
// system allocator's, so this test is built without the sanitizers, whose allocator takes none.
#include <sys/mman.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/fresh_memory.h"

namespace {

// Whether every whole page inside the block is present.
bool WholePagesPresent(const char* block, std::size_t bytes) {
    const auto page = std::uintptr_t(getpagesize());
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    std::vector<unsigned char> flags(std::size_t((end - first) / page));
    if (mincore(reinterpret_cast<void*>(first), end - first, flags.data()) != 0) return false;
    return std::all_of(flags.begin(), flags.end(), [](unsigned char flag) { return (flag & 1) != 0; });
}

// Keeps the compiler from dropping a block's writes or the block itself.
void Keep(const void* block) { asm volatile("" : : "r"(block) : "memory"); }

TEST(FreedMemory, IsUsedAgainBelowTheLargePagesSizeAndNotFromIt) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "this allocator has no such setting";
#endif
    files::ReuseFreedMemory();
    struct Case {
        std::size_t bytes;
        bool reused;
    };
    // The allocator keeps a few bytes beside each block: 64 KB below the size is safely below it.
    for (const Case c : {Case{files::kLargePagesFrom - (64 << 10), true}, Case{files::kLargePagesFrom, false}}) {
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

}  // namespace
