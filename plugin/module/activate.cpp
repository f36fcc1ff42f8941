// The activation: begins an edit, builds the tree window and its hierarchy, pumps the window's
// input until the user closes it, tears everything down and ends the edit the window held last.
#include "plugin/hierarchy/tree_build.h"
#include "plugin/module/activation.h"
#include "plugin/module/module_entry.h"

namespace {

constexpr std::int32_t kActivationWrongVersion = 1;
constexpr std::int32_t kActivationDone = 0;
constexpr std::int32_t kPumpMode = 1;

}  // namespace

TreeWindow* ActivationOpen(CommandContext* context) {
    MeshEdit* edit = context->beginEdit(0, 0, kEditModeActivation);
    if (edit == nullptr) return nullptr;  // refused: no window, nothing to end
    TreeWindow* tree = TreeWindowCreate(edit);
    if (tree == nullptr) {
        // The window could not be built: nothing is stored, built, opened or pumped, and the use
        // ends as any other does, by ending the edit it began.
        MeshEditEnd(&edit);
        return nullptr;
    }
    tree->command = context;  // later edits (moves, refreshes) begin through it
    TreeRebuild(tree, edit);  // the window's hierarchy is empty, and edit is its edit already
    return tree;
}

void ActivationClose(TreeWindow* tree) {
    // Moves and refreshes replace the window's edit; a null one has ended already.
    MeshEdit* last = tree->edit;
    TreeWindowDestroy(tree);
    MeshEditEnd(&last);
}

std::int32_t HOST_CALL ActivateOstrodTree(std::int32_t version, HostWord, CommandContext* context) {
    if (version != kActivationInterfaceVersion) return kActivationWrongVersion;
    TreeWindow* tree = ActivationOpen(context);
    if (tree == nullptr) return kActivationDone;
    TreeWindowOpen(tree);
    while (WManGetInput(tree->window, kPumpMode) >= 0) {}
    ActivationClose(tree);
    return kActivationDone;
}
