// Nodes of the Ostrod hierarchy: creating, destroying, finding, clearing.
#include "plugin/hierarchy/ostrod_node.h"

namespace {

constexpr std::int32_t kNodeRecordSize = sizeof(OstrodNode);

OstrodNode* NodeOfEveryLink(ListNode* link) { return RecordOf<OstrodNode>(link, offsetof(OstrodNode, everyLink)); }

OstrodNode* ListFind(NodeList* list, PolygonId polygon) {
    for (ListNode* link = list->head; link->succ != nullptr; link = link->succ) {
        if (NodeOf(link)->polygon == polygon) return NodeOf(link);
    }
    return nullptr;
}

// The first node without children that going down first children from node reaches; node itself
// when it has none.
OstrodNode* FirstLeaf(OstrodNode* node) {
    while (!ListIsEmpty(&node->children)) node = NodeOf(node->children.head);
    return node;
}

void NodeRelease(OstrodNode* node) {
    Remove(&node->everyLink);
    FreeHeap(node, kNodeRecordSize);
}

// Releases the nodes that roots no longer reaches, once those it reaches have been destroyed.
void ReleaseStranded(OstrodHierarchy* tree) {
    // What is left here is what roots no longer reached: nodes of rings and the subtrees hanging
    // from them. Their tree links point only among themselves, so they are released one by one
    // without following those links (which would go round a ring).
    while (!ListIsEmpty(&tree->everyNode)) NodeRelease(NodeOfEveryLink(tree->everyNode.head));
}

}  // namespace

void HierarchyInit(OstrodHierarchy* tree, MeshEdit* edit) {
    NewList(&tree->roots);
    NewList(&tree->everyNode);
    tree->edit = edit;
    tree->rootCursor = ChildCursor{};
    tree->listStamp = 0;
}

OstrodNode* NodeCreate(OstrodHierarchy* tree, PolygonId polygon, OstrodNode* parent) {
    CKPT_BEGIN_OR_RETURN(nullptr);
    auto* node = static_cast<OstrodNode*>(StdAlloc(kNodeRecordSize));
    CkptArm(StdFreeArm, node, kNodeRecordSize);
    NewList(&node->children);
    node->polygon = polygon;
    node->owner = tree;
    node->parent = parent;
    node->flags = kNodeExpanded;  // name and weightMap are empty: StdAlloc zero-fills
    AddTail(parent != nullptr ? &parent->children : &tree->roots, &node->link);
    AddTail(&tree->everyNode, &node->everyLink);
    HierarchyListsChanged(tree);
    CkptEnd();
    return node;
}

// Depth-first, children in list order, each node released after all of its descendants: after a
// node comes its next sibling's first leaf, or at the end of its list the list's holder. What is
// released is never read again, so the lists below node are left as they are.
void NodeDestroy(OstrodNode* node) {
    if (node == nullptr) return;
    HierarchyListsChanged(node->owner);
    Remove(&node->link);
    OstrodNode* current = FirstLeaf(node);
    while (current != node) {
        ListNode* next = current->link.succ;
        OstrodNode* after = next->succ != nullptr ? FirstLeaf(NodeOf(next)) : HolderAtEnd(next, nullptr);
        NodeRelease(current);
        current = after;
    }
    NodeRelease(node);
}

// Each list is compared whole when the walk comes down into it; its members are then descended
// into in list order. The walk keeps no stack, so any depth works: at the end of a node's
// children it goes on with that node's successor, the node being found from the list's end
// sentinel. Only what start (or roots) reaches is walked, so a ring is never entered.
OstrodNode* NodeFind(OstrodHierarchy* tree, PolygonId polygon, OstrodNode* start) {
    NodeList* top = start != nullptr ? &start->children : &tree->roots;
    if (OstrodNode* found = ListFind(top, polygon)) return found;
    ListNode* link = top->head;
    while (true) {
        if (link->succ == nullptr) {
            OstrodNode* holder = HolderAtEnd(link, top);
            if (holder == nullptr) return nullptr;
            link = holder->link.succ;
            continue;
        }
        OstrodNode* member = NodeOf(link);
        if (OstrodNode* found = ListFind(&member->children, polygon)) return found;
        link = member->children.head;
    }
}

int TreeClear(OstrodHierarchy* tree) {
    if (tree == nullptr) return 0;
    int destroyed = 0;
    while (!ListIsEmpty(&tree->roots)) {
        NodeDestroy(NodeOf(tree->roots.head));
        ++destroyed;
    }
    ReleaseStranded(tree);
    tree->rootCursor = ChildCursor{};
    return destroyed;
}
