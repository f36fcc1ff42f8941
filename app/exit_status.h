#pragma once

namespace app {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;    // the run went wrong: a fault, something left behind
constexpr int kExitBadInput = 2;  // mesh file, script or options: nothing was written

}  // namespace app
