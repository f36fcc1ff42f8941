// Advice to the system and the allocator about large memory that is about to be filled: the system
// hands fresh memory over a page at a time as it is first written, and for a large block that is
// most of what filling it costs. No piece of advice changes what a block holds.
//
// Large pages: a block filled at once and given back soon (a file's text, a mesh's lists, the
// host's records of a mesh) backed by the system's 2 MB pages where it has them, so that each 2 MB
// comes in one step instead of 512. Only a block of at least kLargePagesFrom is advised: the
// allocator gives a block that large memory of its own, mapped for it alone and given back to the
// system when it is freed, so that the advice never reaches memory the allocator keeps for other
// blocks. A 2 MB page is held whole once any of it is touched, so a block filled from its start
// wastes less than one page.
//
// Freed memory used again: a program that fills a large block, frees it and then fills others (the
// file's text, done with once the mesh is made from it, then the host's records and the output)
// gets fresh pages for every one of them when the allocator gives each large block memory of its
// own and hands it back to the system when it is freed; kept by the allocator, the freed pages
// are the next blocks' (at 100k triangles, a quarter of the pages the host program takes).
//
// Made present: a block's pages handed over now, in one go (on a thread of the caller's choosing,
// while another fills the block), rather than one at a time in the way of the filling.
//
// A heap in large pages: for a process that fills a great deal of memory in many blocks of every
// size and then ends, giving nothing back (the import's child, whose ReadFile makes the scene in
// tens of thousands of blocks), the allocator's heap is grown at once and advised whole, so that
// every 2 MB of it comes in one step, whatever the blocks' sizes.
#pragma once

#include <cstddef>

namespace memory {

constexpr std::size_t kLargePagesFrom = std::size_t(32) << 20;

// Asks for 2 MB pages for the whole 2 MB pages inside the block, when the block is that large and
// the system has them; otherwise does nothing.
void AdviseLargePages(const void* block, std::size_t bytes);

// Has the allocator serve every block below kLargePagesFrom from the memory it keeps, where it has
// that setting, so that the pages of a block freed come back for the next blocks. Blocks from
// kLargePagesFrom on still get memory of their own, as the large-page advice needs. For a
// program's start: it concerns every block allocated after it.
void ReuseFreedMemory();

// Has the system make the whole pages inside the block present and writable, where it can;
// otherwise does nothing, and the pages come as they are written. Safe while another thread
// writes the block, and on memory given back since: it changes no byte anywhere.
void MakePresent(const void* block, std::size_t bytes);

constexpr std::size_t kLargePageHeap = std::size_t(512) << 20;
// The allocator's heap grown now by kLargePageHeap (address space: each page is taken when it is
// first written) and that growth asked for 2 MB pages; from then on the allocator takes every block
// it can from its heap (up to 32 MB, the most glibc's allocator takes there) and gives no freed
// memory back to the system. The heap's free memory from before (what a process that keeps freed
// memory left, and a child inherits) is taken up and kept, so that every block after is made in the
// growth. Answers whether the heap grew and was advised: not where the allocator is not glibc's (a
// sanitizer's), the system has no such pages, or the address space the process may have does not
// reach that far; the allocator's settings are changed either way.
bool HeapInLargePages();

}  // namespace memory
