// The host program's messages on standard error: whole, even with a NUL in them, and with nothing
// a terminal would take for a code.
#pragma once

#include <cstdio>
#include <string>

#include "platform/files/visible_text.h"

namespace app {

// The program's own name, where a message has no file to name.
constexpr const char* kProgram = "ostrod-host";

inline void Say(const std::string& message) {
    const std::string line = files::VisibleControls(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace app
