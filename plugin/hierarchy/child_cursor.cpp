// Reading a list by index from where the last read stopped.
#include "plugin/hierarchy/child_cursor.h"

ListNode* ChildCursorSeek(ChildCursor* cursor, NodeList* list, std::int32_t index, std::uint32_t stamp) {
    if (index < 0) return nullptr;
    ListNode* link = list->head;
    std::int32_t at = 0;
    // A changed stamp can mean the member was freed, so it is compared before that pointer is
    // followed.
    if (cursor->member != nullptr && cursor->stamp == stamp && cursor->index <= index) {
        link = cursor->member;
        at = cursor->index;
    }
    for (; link->succ != nullptr && at < index; ++at) link = link->succ;
    // Index 3 of three members ends on the sentinel, and the cursor keeps its earlier place.
    if (link->succ == nullptr) return nullptr;
    *cursor = ChildCursor{link, index, stamp};
    return link;
}
