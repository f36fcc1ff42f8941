// The tree pane's read requests on the hierarchy: row texts (read from the tags, then cached),
// expanded state, children, and expand or collapse.
#include "plugin/hierarchy/pane_read.h"

#include "plugin/hierarchy/node_text.h"
#include "plugin/hierarchy/ostrod_node.h"
#include "plugin/hierarchy/unnamed_text.h"

namespace {

constexpr char kNoWeightMapText[] = "--";

// Shared by every row and rewritten at each use, which the pane's itemText allows.
char fallbackText[kFallbackTextSize];

NodeList* ChildList(OstrodHierarchy* tree, OstrodNode* node) {
    return node != nullptr ? &node->children : &tree->roots;
}

const char* UnnamedText(const OstrodNode* node) {
    UnnamedTextFormat(fallbackText, sizeof fallbackText, node->ordinal);
    return fallbackText;
}

// Column 0 of a node whose name is not known yet. The name is cached only when the "BONE" tag
// exists; a node without one reads both tags again at every request. A weight map already known
// is kept: the edit reports the tag as it stood before the user set it.
const char* NameFromTags(OstrodHierarchy* tree, OstrodNode* node) {
    MeshEdit* edit = tree->edit;
    if (edit == nullptr) return UnnamedText(node);  // no usable edit: no tag can be read
    const char* name = edit->getPolygonTag(edit->state, node->polygon, kNameTag);
    if (name != nullptr) NodeTextSet(node, kNodeTextName, name);
    const char* weightMap = edit->getPolygonTag(edit->state, node->polygon, kWeightMapTag);
    if (weightMap != nullptr && !NodeTextKnown(node, kNodeTextWeightMap)) {
        NodeTextSet(node, kNodeTextWeightMap, weightMap);
    }
    // The cached copy, not the host's text: a long name shows the same at every request.
    return name != nullptr ? node->name : UnnamedText(node);
}

}  // namespace

const char* HOST_CALL ItemText(void* data, void* item, std::int32_t column) {
    auto* tree = static_cast<OstrodHierarchy*>(data);
    auto* node = static_cast<OstrodNode*>(item);
    // Only column 0 reads the mesh; column 1 asked first answers "--".
    if (column != kNameColumn) return node->weightMap[0] != '\0' ? node->weightMap : kNoWeightMapText;
    // A known name is shown as it is, empty included, with or without a usable edit.
    if (NodeTextKnown(node, kNodeTextName)) return node->name;
    return NameFromTags(tree, node);
}

std::int32_t HOST_CALL ItemIsOpen(void*, void* item) {
    auto* node = static_cast<OstrodNode*>(item);
    return (node->flags & kNodeExpanded) != 0 ? 1 : 0;
}

std::int32_t HOST_CALL ItemChildCount(void* data, void* item) {
    NodeList* list = ChildList(static_cast<OstrodHierarchy*>(data), static_cast<OstrodNode*>(item));
    std::int32_t count = 0;
    for (ListNode* link = list->head; link->succ != nullptr; link = link->succ) ++count;
    return count;
}

// Each list keeps a cursor where the pane's last read of it stopped, for the pane that asks for a
// list's members one index after the other (itemChildAt).
void* HOST_CALL ItemChildAt(void* data, void* item, std::int32_t index) {
    auto* tree = static_cast<OstrodHierarchy*>(data);
    auto* node = static_cast<OstrodNode*>(item);
    ChildCursor* cursor = node != nullptr ? &node->childCursor : &tree->rootCursor;
    ListNode* link = ChildCursorSeek(cursor, ChildList(tree, node), index, tree->listStamp);
    return link != nullptr ? NodeOf(link) : nullptr;
}

void HOST_CALL ItemSetOpen(void*, void* item, std::int32_t open) {
    auto* node = static_cast<OstrodNode*>(item);
    if (open != 0) {
        node->flags |= kNodeExpanded;
    } else {
        node->flags &= ~kNodeExpanded;
    }
}
