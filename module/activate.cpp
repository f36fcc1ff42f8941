// The activation: begins an edit, builds the tree window and its hierarchy, pumps the window's
// input until the user closes it, tears everything down and ends the edit the window held last.
#include "module_entry.h"
#include "ostrod_node.h"
#include "tree_window.h"

namespace {

constexpr std::int32_t kActivationWrongVersion = 1;
constexpr std::int32_t kActivationDone = 0;
constexpr std::int32_t kPumpMode = 1;

void EditEnd(MeshEdit* edit) { edit->endEdit(edit->state, 0, 0); }

}  // namespace

std::int32_t HOST_CALL ActivateOstrodTree(std::int32_t version, HostWord, CommandContext* context) {
    if (version != kActivationInterfaceVersion) return kActivationWrongVersion;
    MeshEdit* edit = context->beginEdit(0, 0, kEditModeActivation);
    if (edit == nullptr) return kActivationDone;  // refused: no window, nothing to end
    TreeWindow* tree = TreeWindowCreate(edit);
    if (tree == nullptr) {
        // The window could not be built: nothing is stored, built, opened or pumped, and the use
        // ends as any other does, by ending the edit it began.
        EditEnd(edit);
        return kActivationDone;
    }
    tree->command = context;  // later edits (moves, refreshes) begin through it
    ScanContext scan{edit, tree, 0};
    TreeBuildPasses(&scan);
    TreeWindowOpen(tree);
    while (WManGetInput(tree->window, kPumpMode) >= 0) {
    }
    // Moves and refreshes replace the window's edit; a null one has ended already.
    MeshEdit* last = tree->edit;
    TreeWindowDestroy(tree);
    if (last != nullptr) EditEnd(last);
    return kActivationDone;
}
