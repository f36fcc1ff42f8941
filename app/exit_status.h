#pragma once

namespace app {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;         // the run went wrong: a fault, something left behind
constexpr int kExitBadInput = 2;       // mesh file, script or options: nothing was written
constexpr int kExitInterrupted = 130;  // Ctrl-C closed the window (what it chose was written), as 128 + SIGINT

}  // namespace app
