// Where the pane's last read of a list stopped. The pane asks for a list's members by index, one
// after the other; going on from the member answered last makes reading a list of k siblings k
// steps instead of k²/2. Every list keeps a cursor of its own, not the hierarchy one for all: the
// pane reads depth-first, so the read of a list is broken off by the reads of its members'
// children, and a single cursor would be lost at every descent.
#pragma once

#include <cstdint>

#include "plugin/abi/kxtools3.h"

struct ChildCursor {
    ListNode* member;     // the member answered last; null for none
    std::int32_t index;   // its 0-based place in the list
    std::uint32_t stamp;  // the hierarchy's list stamp when it was answered
};

// The member at index of list, or null when the list is shorter (or index is negative). Starts from
// the cursor when it is still good (stamp is the hierarchy's stamp now, and it lies at or before
// index), else from the head, and leaves the cursor at the member answered.
ListNode* ChildCursorSeek(ChildCursor* cursor, NodeList* list, std::int32_t index, std::uint32_t stamp);
