// The command's activation as the tests and the benchmarks run it: whole, as the host program
// runs it, or held at its first input for code that drives the window's entry points itself.
#pragma once

#include <cstdint>

#include "plugin/module/activation.h"
#include "plugin/window/tree_window.h"
#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"

namespace test_support {

// One whole use of the command on host, made current for it, with the toolkit's input taken from
// input while it runs (null: none, so the window closes at its first pump). Answers the result.
std::int32_t RunActivation(modeler::Host& host, kx::InputSource* input = nullptr);

// The activation up to its first input, through the context of the current host: the module's own
// ActivationOpen, then the pane's rows read as the pump reads them after every input; the window
// is not opened. Null, with nothing left, when the host refused the edit or the toolkit failed to
// build the window. Ended by the module's ActivationClose.
TreeWindow* OpenActivation(CommandContext* context);

}  // namespace test_support
