// One shell word that holds a text exactly, for the few tests whose program is given to a shell
// (tmux runs a session's command through one, and so does script(1)).
#pragma once

#include <string>

namespace test_support {

inline std::string ShellWord(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace test_support
