// The Ostrod hierarchy: one node per "BONE" polygon, linked so that an Ostrod whose first point is
// another Ostrod's tip is that Ostrod's child. Derived from the mesh, never stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kxtools3.h"
#include "mesh_edit.h"

struct TreeWindow;

// "BONE" is both the polygon type of an Ostrod and the tag type that holds its name.
constexpr TagType kTypeBone = TagMake("BONE");
// The tag that holds the name of the weight map that drives an Ostrod.
constexpr TagType kTagWeightMap = TagMake("BNWT");

// Both cached texts hold at most this many characters less one, the terminator.
constexpr std::int32_t kNodeTextSize = 100;

// A polygon has a tip, its second point, from this many points on.
constexpr std::int32_t kPointsWithTip = 2;

// Bit 0 of flags: the pane shows the node's children. No other bit is used.
constexpr std::uint32_t kNodeExpanded = 1u;

struct OstrodNode {
    ListNode link;  // first, so that a node pointer is its own list link
    OstrodNode* parent;  // null at the top level
    NodeList children;
    PolygonId polygon;
    TreeWindow* owner;
    char name[kNodeTextSize];       // empty until read from the "BONE" tag or renamed
    char weightMap[kNodeTextSize];  // empty until read from the "BNWT" tag or set
    std::uint32_t flags;
    // Membership in the TreeWindow's list of every node it holds. A chain of tips that closes on
    // itself turns into a ring that roots no longer reaches; this list is how such nodes are
    // still released.
    ListNode everyLink;
    // 1-based position of the Ostrod among all Ostrods in the first build pass's polygon order
    // (0 for a node not made by the build): the number shown for an Ostrod without a name, so that
    // it keeps its number across drops and renames.
    std::int32_t ordinal;
};

// The data word of both build scans, kept in the caller's frame for both of them.
struct ScanContext {
    MeshEdit* edit;
    TreeWindow* tree;
    std::int32_t ostrodsSeen;  // "BONE" polygons visited so far by pass 1
};

// A new expanded node with empty texts, appended to parent's children or, with no parent, to the
// tree's roots. Null when a toolkit failure was raised and not retried; nothing is left then.
OstrodNode* NodeCreate(TreeWindow* tree, PolygonId polygon, OstrodNode* parent);
// Unlinks the node and releases it with its whole subtree, depth-first. Null does nothing.
void NodeDestroy(OstrodNode* node);
// The node holding polygon among start's descendants (the whole hierarchy without a start): each
// list is compared whole before any descent, descents in list order. Never answers start itself.
OstrodNode* NodeFind(TreeWindow* tree, PolygonId polygon, OstrodNode* start);
// Destroys the hierarchy; answers the number of top-level nodes destroyed. Null answers 0.
int TreeClear(TreeWindow* tree);
// Replaces the hierarchy with one built from edit, which becomes the tree's edit (the old edit is
// not ended). 0 with nothing changed when either is null, else 1.
int TreeRebuild(TreeWindow* tree, MeshEdit* edit);
// The two build passes over context->edit into context->tree, whose roots must be empty.
void TreeBuildPasses(ScanContext* context);
// Releases the nodes that roots no longer reaches (those of closed chains). Call after the nodes
// roots reaches have been destroyed.
void TreeReleaseStranded(TreeWindow* tree);

// Polygon-scan callbacks of the build. data is a ScanContext for the first two; for
// MatchParentTip it is the start PointId itself, passed by value in the data word.
std::int32_t HOST_CALL CollectOstrods(void* data, const PolygonInfo* polygon);
std::int32_t HOST_CALL LinkToParent(void* data, const PolygonInfo* polygon);
std::int32_t HOST_CALL MatchParentTip(void* data, const PolygonInfo* polygon);

// The pane's read callbacks: data is the TreeWindow, items are OstrodNodes (null: the top level).
const char* HOST_CALL ItemText(void* data, void* item, std::int32_t column);
std::int32_t HOST_CALL ItemIsOpen(void* data, void* item);
std::int32_t HOST_CALL ItemChildCount(void* data, void* item);
void* HOST_CALL ItemChildAt(void* data, void* item, std::int32_t index);
void HOST_CALL ItemSetOpen(void* data, void* item, std::int32_t open);

// A PointId travels by value in a scan's data word.
inline void* WordOfPoint(PointId point) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(point)); }
inline PointId PointOfWord(void* data) { return static_cast<PointId>(reinterpret_cast<std::uintptr_t>(data)); }

// Walking a NodeList: the list is empty, and a walk ends, where a node's successor is null.
inline bool ListIsEmpty(const NodeList* list) { return list->head->succ == nullptr; }
inline OstrodNode* NodeOf(ListNode* link) { return reinterpret_cast<OstrodNode*>(link); }
// The list whose end sentinel (the header's own always-0 word) this is: a walk that reaches the
// end of a list finds its way back up from here, without a stack.
inline NodeList* ListOfEnd(ListNode* sentinel) {
    return reinterpret_cast<NodeList*>(reinterpret_cast<char*>(sentinel) - offsetof(NodeList, tail));
}
// The node whose children list this is.
inline OstrodNode* HolderOf(NodeList* children) {
    return reinterpret_cast<OstrodNode*>(reinterpret_cast<char*>(children) - offsetof(OstrodNode, children));
}
