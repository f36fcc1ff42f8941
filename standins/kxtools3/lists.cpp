// The sentinel list. The header's first two words (head, the always-0 tail) act as the node in
// front of the first node, its last two words (tail, tailPred) as the node behind the last one:
// so an empty list's head points at &tail and its tailPred at &head, and every node, first and
// last included, has a real successor and predecessor to relink.
#include "standins/kxtools3/model.h"

namespace {

ListNode* FrontSentinel(NodeList* list) { return reinterpret_cast<ListNode*>(&list->head); }
ListNode* BackSentinel(NodeList* list) { return reinterpret_cast<ListNode*>(&list->tail); }

void LinkAfter(ListNode* node, ListNode* before) {
    ListNode* after = before->succ;
    node->succ = after;
    node->pred = before;
    before->succ = node;
    after->pred = node;
}

}  // namespace

void HOST_CALL NewList(NodeList* list) {
    list->head = BackSentinel(list);
    list->tail = nullptr;
    list->tailPred = FrontSentinel(list);
}

void HOST_CALL AddHead(NodeList* list, ListNode* node) { LinkAfter(node, FrontSentinel(list)); }

void HOST_CALL AddTail(NodeList* list, ListNode* node) { LinkAfter(node, list->tailPred); }

void HOST_CALL Insert(NodeList* list, ListNode* node, ListNode* predecessor) {
    LinkAfter(node, predecessor != nullptr ? predecessor : FrontSentinel(list));
}

void HOST_CALL Remove(ListNode* node) {
    node->pred->succ = node->succ;
    node->succ->pred = node->pred;
}
