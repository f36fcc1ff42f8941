/*
 * Drives the module's own activation: one function runs it whole between installing and clearing
 * the caller's input source, the other stops after opening and updates the pane of a tree that
 * came back.
 */
#include "tests/support/activation.h"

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
    TreeWindow* tree = ActivationOpen(context);
    if (tree != nullptr) TreePaneUpdate(tree->treePane);
    return tree;
}

}  // namespace test_support
