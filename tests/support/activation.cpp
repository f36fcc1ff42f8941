#include "tests/support/activation.h"

#include "plugin/hierarchy/tree_build.h"
#include "plugin/module/module_entry.h"

namespace test_support {

std::int32_t RunActivation(modeler::Host& host, kx::InputSource* input) {
    const modeler::Host::Scope current(host);
    kx::SetInputSource(input);
    const std::int32_t result = ActivateOstrodTree(kActivationInterfaceVersion, 0, host.Context());
    kx::SetInputSource(nullptr);
    return result;
}

TreeWindow* OpenActivation(CommandContext* context) {
    MeshEdit* edit = context->beginEdit(0, 0, kEditModeActivation);
    if (edit == nullptr) return nullptr;
    TreeWindow* tree = TreeWindowCreate(edit);
    if (tree == nullptr) {
        MeshEditEnd(&edit);
        return nullptr;
    }
    tree->command = context;
    TreeRebuild(tree, edit);
    TreePaneUpdate(tree->treePane);
    return tree;
}

void CloseActivation(TreeWindow* tree) {
    if (tree == nullptr) return;
    MeshEdit* last = tree->edit;
    TreeWindowDestroy(tree);
    MeshEditEnd(&last);
}

}  // namespace test_support
