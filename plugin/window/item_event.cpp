// Refresh, rename and weight-map editing from the tree pane's item events.
#include "plugin/window/item_event.h"

#include "plugin/hierarchy/ostrod_node.h"
#include "plugin/hierarchy/text_copy.h"
#include "plugin/window/ask_text.h"
#include "plugin/window/tree_window.h"

namespace {

// The dialog's text buffer, local to one event.
constexpr std::int32_t kEventTextSize = 80;
// A click count up to this asks for a refresh; above it, for an edit of the cell.
constexpr std::int32_t kRefreshClicks = 1;
constexpr std::int32_t kColumnName = 0;
constexpr std::int32_t kColumnWeightMap = 1;
constexpr TagType kTagPart = TagMake("PART");

// The hierarchy is read again from a new edit, which replaces the one the window held (that one is
// ended, so that renames and weight maps written through it reach the mesh). Refused: no usable
// edit, the hierarchy as it was.
void Refresh(TreeWindow* tree) {
    TreeWindowNextEdit(tree, nullptr);
    TreePaneUpdate(tree->treePane);
}

// Asks for a cell's new text, prefilled from the node's cache, else from the polygon's tag. 1 when
// the user accepted it; a dialog that could not be built counts as a cancel.
bool AskCellText(TreeWindow* tree, OstrodNode* node, const char* title, const char* cache, TagType tag, char* buffer) {
    const char* current = cache;
    if (current[0] == '\0') current = tree->edit->getPolygonTag(tree->edit->state, node->polygon, tag);
    if (current != nullptr) TextCopy(buffer, current, kEventTextSize);
    return AskText(title, "Name", buffer, kEventTextSize) == 1;
}

void Rename(TreeWindow* tree, OstrodNode* node, char* buffer) {
    if (!AskCellText(tree, node, "Rename Ostrod", node->name, kTypeBone, buffer)) return;
    MeshEdit* edit = tree->edit;
    edit->setPolygonTag(edit->state, node->polygon, kTypeBone, buffer);
    edit->setPolygonTag(edit->state, node->polygon, kTagPart, buffer);
    TextCopy(node->name, buffer, kNodeTextSize);
    TreePaneUpdate(tree->treePane);
}

void SetWeightMap(TreeWindow* tree, OstrodNode* node, char* buffer) {
    if (!AskCellText(tree, node, "Set Bone Weight Map", node->weightMap, kTagWeightMap, buffer)) return;
    MeshEdit* edit = tree->edit;
    edit->setPolygonTag(edit->state, node->polygon, kTagWeightMap, buffer);
    TextCopy(node->weightMap, buffer, kNodeTextSize);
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
    if (column == kColumnName) Rename(tree, node, buffer);
    else if (column == kColumnWeightMap) SetWeightMap(tree, node, buffer);
    return 0;
}
