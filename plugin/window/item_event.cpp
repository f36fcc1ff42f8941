// Refresh, rename and weight-map editing from the tree pane's item events.
#include "plugin/window/item_event.h"

#include <cstring>

#include "plugin/hierarchy/node_text.h"
#include "plugin/hierarchy/ostrod_node.h"
#include "plugin/hierarchy/text_copy.h"
#include "plugin/window/ask_text.h"
#include "plugin/window/tree_window.h"

namespace {

// A click count up to this asks for a refresh; above it, for an edit of the cell. The dialog's
// text buffer (kEventTextSize) is local to one event.
constexpr std::int32_t kRefreshClicks = 1;

// The hierarchy is read again from a new edit, which replaces the one the window held (that one is
// ended, so that renames and weight maps written through it reach the mesh). Refused: no usable
// edit, the hierarchy as it was.
void Refresh(TreeWindow* tree) {
    TreeWindowNextEdit(tree, nullptr);
    TreePaneUpdate(tree->treePane);
}

// Asks for a cell's new text, prefilled from the node's cache when it is known, else from the
// polygon's tag. True when the user accepted a text to write: a dialog that could not be built
// counts as a cancel, and so does a text accepted exactly as it was prefilled from a text too long
// for the dialog, which would otherwise cut the stored text short.
bool AskCellText(TreeWindow* tree, OstrodNode* node, NodeTextKind kind, const char* title, char* buffer) {
    const char* current = NodeTextOf(node, kind);
    if (!NodeTextKnown(node, kind))
        current = tree->edit->getPolygonTag(tree->edit->state, node->polygon, NodeTextTag(kind));
    char prefilled[kEventTextSize] = {};
    const bool cut = current != nullptr && TextCopy(buffer, current, kEventTextSize);
    if (cut) TextCopy(prefilled, buffer, kEventTextSize);
    if (AskText(title, "Name", buffer, kEventTextSize) != 1) return false;
    return !cut || std::strcmp(buffer, prefilled) != 0;
}

void Rename(TreeWindow* tree, OstrodNode* node, char* buffer) {
    if (!AskCellText(tree, node, kNodeTextName, "Rename Ostrod", buffer)) return;
    MeshEdit* edit = tree->edit;
    edit->setPolygonTag(edit->state, node->polygon, kNameTag, buffer);
    edit->setPolygonTag(edit->state, node->polygon, kPartTag, buffer);
    NodeTextSet(node, kNodeTextName, buffer);
    TreePaneUpdate(tree->treePane);
}

void SetWeightMap(TreeWindow* tree, OstrodNode* node, char* buffer) {
    if (!AskCellText(tree, node, kNodeTextWeightMap, "Set Bone Weight Map", buffer)) return;
    MeshEdit* edit = tree->edit;
    edit->setPolygonTag(edit->state, node->polygon, kWeightMapTag, buffer);
    NodeTextSet(node, kNodeTextWeightMap, buffer);
    TreePaneUpdate(tree->treePane);
}

}  // namespace

std::int32_t HOST_CALL ItemEvent(void* data, void* item, std::int32_t column, const std::int32_t* event) {
    TreeWindow* tree = TreeWindowOf(data);
    auto* node = static_cast<OstrodNode*>(item);
    char buffer[kEventTextSize] = {};
    if (event[kItemEventClicks] <= kRefreshClicks) {
        Refresh(tree);
        return 0;
    }
    // Without a usable edit (a move's new edit was refused) nothing can be read or written: no
    // dialog opens until a refresh is granted an edit.
    if (tree->edit == nullptr) return 0;
    if (column == kNameColumn) Rename(tree, node, buffer);
    else if (column == kWeightMapColumn) SetWeightMap(tree, node, buffer);
    return 0;
}
