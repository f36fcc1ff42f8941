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
#pragma once

#include <cstddef>

namespace files {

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

}  // namespace files
