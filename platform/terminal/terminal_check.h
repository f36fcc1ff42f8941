// Whether the terminal library can use the terminal on standard output, asked before it takes the
// terminal over.
#pragma once

#include <optional>
#include <string>

namespace term {

// What keeps the terminal from being used (an unknown TERM, no terminal database), in words.
std::optional<std::string> TerminalProblem();

}  // namespace term
