// The command's activation as the tests and the benchmarks run it: whole, as the host program
// runs it, or held at its first input for code that drives the window's entry points itself.
#pragma once

#include <cstdint>

#include "platform/kxtools3/driver.h"
#include "platform/modeler/host.h"
#include "plugin/window/tree_window.h"

namespace test_support {

// One whole use of the command on host, made current for it, with the toolkit's input taken from
// input while it runs (null: none, so the window closes at its first pump). Answers the result.
std::int32_t RunActivation(modeler::Host& host, kx::InputSource* input = nullptr);

// The activation up to its first input, through the context of the current host: the edit begun,
// the window built, its hierarchy read and the pane filled, the window not opened. Null, with
// nothing left, when the host refused the edit or the toolkit failed to build the window.
TreeWindow* OpenActivation(CommandContext* context);
// The activation's end: the window goes, then the edit it holds last, when that one is usable.
// Null does nothing.
void CloseActivation(TreeWindow* tree);

}  // namespace test_support
