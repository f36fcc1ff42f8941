// Whether the terminal library can use the terminal on standard output, asked before it takes the
// terminal over.
#pragma once

namespace term {

// Throws problems::ProblemError, placed in no file, when something keeps the terminal from being
// used (an unknown TERM, no terminal database), saying what.
void CheckTerminal();

}  // namespace term
