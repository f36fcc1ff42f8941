// The activation's two ends, around its input pump: what it does before the window opens and after
// it has closed. The activation is these two with the pump between; the tests and the benchmarks
// drive the window from between them themselves.
#pragma once

#include "plugin/abi/mesh_edit.h"
#include "plugin/window/tree_window.h"

// Begins the activation's edit through context, builds the tree window on it, stores context in
// it and builds the hierarchy; the window is not opened and its pane has read nothing. Null when
// the host refused the edit (nothing was begun) or the window could not be built (the edit is
// ended again): the use of the command is over then.
TreeWindow* ActivationOpen(CommandContext* context);
// Destroys the window of ActivationOpen with its hierarchy, then ends the edit it held last, when
// that one is usable (a move or a refresh may have left none).
void ActivationClose(TreeWindow* tree);
