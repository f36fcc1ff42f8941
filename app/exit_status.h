#pragma once

#include "base/problems/located_problem.h"

namespace app {

constexpr int kExitDone = 0;
constexpr int kExitFailed = problems::kExitFault;       // the run went wrong: a fault, something left behind
constexpr int kExitBadInput = problems::kExitBadInput;  // mesh file, script or options: nothing was written
constexpr int kExitInterrupted = 130;  // Ctrl-C closed the window (what it chose was written), as 128 + SIGINT
// SIGTERM or SIGHUP closed the window (--out written, else the changes lost): 128 + the signal, as
// a shell reports a program the signal ended.
constexpr int kExitSignalBase = 128;

}  // namespace app
