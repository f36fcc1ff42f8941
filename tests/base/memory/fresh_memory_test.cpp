// Large pages asked for a large block: the system's map of the process marks the block's whole
// 2 MB pages as advised (smaps' "hg" flag) from kLargePagesFrom bytes on and not one byte below,
// and what the block holds stays as it was. A block made present: its whole pages are there
// (mincore) before anything writes them, the part pages at its ends are not, and written bytes
// stay.
#include <sys/mman.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory/fresh_memory.h"
#include "tests/base/memory/memory_map.h"

namespace {

using memory_test::AdvisedAt;
using memory_test::kLargePage;
using memory_test::Present;
using memory_test::SystemHasLargePages;

// A mapping of its own, with room for a block that begins a little past a 2 MB boundary.
class Mapping {
public:
    explicit Mapping(std::size_t bytes) : bytes_(bytes + 2 * kLargePage) {
        base_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base_ == MAP_FAILED) base_ = nullptr;
    }
    ~Mapping() {
        if (base_) munmap(base_, bytes_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    char* Block() const {
        const auto start = reinterpret_cast<std::uintptr_t>(base_);
        return reinterpret_cast<char*>(((start + kLargePage - 1) & ~(kLargePage - 1)) + 4096);
    }

private:
    std::size_t bytes_;
    void* base_;
};

TEST(LargePages, AreAskedForABlockFromTheirSizeOnAndItsBytesStay) {
    if (!SystemHasLargePages()) GTEST_SKIP() << "this system has no transparent large pages";
    struct Case {
        std::size_t bytes;
        bool advised;
    };
    for (const Case c : {Case{memory::kLargePagesFrom - 1, false}, Case{memory::kLargePagesFrom, true}}) {
        Mapping mapping(c.bytes);
        char* block = mapping.Block();
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5A, c.bytes);
        memory::AdviseLargePages(block, c.bytes);
        // The first whole 2 MB page inside the block.
        const char* page = block + (kLargePage - 4096);
        EXPECT_EQ(AdvisedAt(page), c.advised) << c.bytes;
        EXPECT_FALSE(AdvisedAt(block)) << "the part before the first whole page is left alone";
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[c.bytes - 1], 0x5A);
        EXPECT_EQ(std::memchr(block, 0, c.bytes), nullptr);
    }
}

TEST(PresentPages, AreTheBlocksWholePagesOnlyAndItsBytesStay) {
#if !defined(MADV_POPULATE_WRITE)
    GTEST_SKIP() << "this system cannot be asked to make pages present";
#endif
    const std::size_t page = std::size_t(getpagesize());
    Mapping mapping(8 * page);
    char* const block = mapping.Block();
    ASSERT_NE(block, nullptr);
    // The 2 MB boundary inside the mapping: the pages from there on are the mapping's own, and
    // nothing has touched them.
    char* const pages = block - 4096;
    pages[4 * page] = 0x5A;  // one page written already
    struct Case {
        const char* name;
        std::size_t from, to;       // the block, in bytes from the first page
        std::vector<bool> present;  // the first eight pages after it
    };
    const Case cases[] = {
        {"less than a page", 1, page - 1, {false, false, false, false, true, false, false, false}},
        {"part pages at both ends",
         page / 2,
         3 * page + page / 2,
         {false, true, true, false, true, false, false, false}},
        {"whole pages exactly", 5 * page, 7 * page, {false, true, true, false, true, true, true, false}},
    };
    for (const Case& c : cases) {
        memory::MakePresent(pages + c.from, c.to - c.from);
        const std::vector<bool> present = Present(pages, 8);
        if (present.empty()) GTEST_SKIP() << "this system does not say which pages are present";
        EXPECT_EQ(present, c.present) << c.name;
        EXPECT_EQ(pages[4 * page], 0x5A) << c.name;
    }
    // Read only now: reading a page makes it present.
    EXPECT_EQ(pages[page], 0);
    EXPECT_EQ(pages[6 * page], 0);
}

}  // namespace
