// Large memory that is filled at once and given back soon (a file's text, a mesh's lists, the
// host's records of a mesh) backed by the system's 2 MB pages where it has them: the system then
// hands each 2 MB over in one step instead of 512, which is most of what filling fresh memory
// costs. Only a block of at least kLargePagesFrom is advised: the allocator gives a block that
// large memory of its own, mapped for it alone and given back to the system when it is freed, so
// that the advice never reaches memory the allocator keeps for other blocks. A 2 MB page is held
// whole once any of it is touched, so a block filled from its start wastes less than one page.
#pragma once

#include <cstddef>

namespace files {

constexpr std::size_t kLargePagesFrom = std::size_t(32) << 20;

// Asks for 2 MB pages for the whole 2 MB pages inside the block, when the block is that large and
// the system has them; otherwise does nothing. Changes nothing the block holds.
void AdviseLargePages(const void* block, std::size_t bytes);

}  // namespace files
