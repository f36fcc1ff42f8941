// The Ostrod hierarchy: one node per "BONE" polygon, linked so that an Ostrod whose first point is
// another Ostrod's tip is that Ostrod's child. Derived from the mesh, never stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugin/abi/kxtools3.h"
#include "plugin/abi/mesh_edit.h"
#include "plugin/abi/ostrod_vocabulary.h"
#include "plugin/hierarchy/child_cursor.h"

// A polygon has a tip, its second point, from this many points on.
constexpr std::int32_t kPointsWithTip = 2;

// Bit 0 of flags: the pane shows the node's children.
constexpr std::uint32_t kNodeExpanded = 1u;
// Bits 1 and 2: the cached name, or weight-map name, is the Ostrod's text, even when it is empty.
// Without its bit an empty cache means "not read yet". The edit reports tags as they stood when it
// began, so once the user has set a text only the cache knows it: it is never read over again. The
// flags word has room for these; the texts keep their size.
constexpr std::uint32_t kNodeNameKnown = 1u << 1;
constexpr std::uint32_t kNodeWeightMapKnown = 1u << 2;

struct OstrodHierarchy;

struct OstrodNode {
    ListNode link;       // first, so that a node pointer is its own list link
    OstrodNode* parent;  // null at the top level
    NodeList children;
    PolygonId polygon;
    OstrodHierarchy* owner;
    char name[kNodeTextSize];       // not known until read from the "BONE" tag or renamed
    char weightMap[kNodeTextSize];  // not known until read from the "BNWT" tag or set
    std::uint32_t flags;
    ListNode everyLink;  // membership in the owner's everyNode
    // 1-based position of the Ostrod among all Ostrods in the first build pass's polygon order
    // (0 for a node not made by the build): the number shown for an Ostrod without a name, so that
    // it keeps its number across drops and renames.
    std::int32_t ordinal;
    ChildCursor childCursor;  // where the pane's last read of children stopped
};

// The hierarchy of one use of the command, held by the tree window: its nodes, and the edit it was
// built from and is read and changed through.
struct OstrodHierarchy {
    NodeList roots;  // the top-level OstrodNodes; owned, and through them every node
    MeshEdit* edit;  // the edit it works through now; not owned. Null: the edit has ended and no new
                     // one took its place, so nothing may use it
    // Every node, through OstrodNode::everyLink. A chain of tips that closes on itself turns into a
    // ring that roots no longer reaches; this list is how such nodes are still released.
    NodeList everyNode;
    ChildCursor rootCursor;  // where the pane's last read of roots stopped
    // Counts the changes to any list of the hierarchy: a cursor made before the last one is not
    // used. Clearing the hierarchy empties rootCursor too (the other cursors go with their nodes),
    // so the count would have to come round all 2^32 values between two reads of the pane.
    std::uint32_t listStamp;
};

// Every list change of the hierarchy goes with this, so that no read cursor outlives it.
inline void HierarchyListsChanged(OstrodHierarchy* tree) { ++tree->listStamp; }

// An empty hierarchy that works through edit.
void HierarchyInit(OstrodHierarchy* tree, MeshEdit* edit);

// A new expanded node with empty texts, appended to parent's children or, with no parent, to the
// tree's roots. Null when a toolkit failure was raised and not retried; nothing is left then.
OstrodNode* NodeCreate(OstrodHierarchy* tree, PolygonId polygon, OstrodNode* parent);
// Unlinks the node and releases it with its whole subtree, depth-first. Null does nothing.
void NodeDestroy(OstrodNode* node);
// The node holding polygon among start's descendants (the whole hierarchy without a start): each
// list is compared whole before any descent, descents in list order. Never answers start itself.
OstrodNode* NodeFind(OstrodHierarchy* tree, PolygonId polygon, OstrodNode* start);
// Destroys every node, those of closed chains too; answers the number of top-level nodes
// destroyed. Null answers 0.
int TreeClear(OstrodHierarchy* tree);

// The record that holds member as its field at fieldOffset (offsetof(Record, field)): the one way
// from a list's words back to the record they sit in.
template <typename Record>
Record* RecordOf(void* member, std::size_t fieldOffset) {
    return reinterpret_cast<Record*>(static_cast<char*>(member) - fieldOffset);
}

// Walking a NodeList: the list is empty, and a walk ends, where a node's successor is null.
inline bool ListIsEmpty(const NodeList* list) { return list->head->succ == nullptr; }
inline OstrodNode* NodeOf(ListNode* link) { return reinterpret_cast<OstrodNode*>(link); }
// The list whose end sentinel (the header's own always-0 word) this is: a walk that reaches the
// end of a list finds its way back up from here, without a stack.
inline NodeList* ListOfEnd(ListNode* sentinel) { return RecordOf<NodeList>(sentinel, offsetof(NodeList, tail)); }
// The node whose children list this is.
inline OstrodNode* HolderOf(NodeList* children) {
    return RecordOf<OstrodNode>(children, offsetof(OstrodNode, children));
}
// How every walk of the hierarchy climbs, keeping no stack, so that a chain of any depth is
// walked: at the end of a list it goes back to the node holding the list. Null when the list is
// top, the one the walk went down from (top null: every list has its holder).
inline OstrodNode* HolderAtEnd(ListNode* endSentinel, const NodeList* top) {
    NodeList* list = ListOfEnd(endSentinel);
    return list == top ? nullptr : HolderOf(list);
}
