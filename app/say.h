// The host program's messages on standard error: whole, even with a NUL in them, and with nothing
// a terminal would take for a code (outside a UTF-8 locale, nothing beyond ASCII either).
#pragma once

#include <cstdio>
#include <string>

#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"

namespace app {

// The program's own name, where a message has no file to name.
constexpr const char* kProgram = "ostrod-host";

// How texts are shown to the user: by the locale the environment names, the same in every build.
inline text::Charset PeoplesCharset() {
    static const text::Charset charset = text::LocaleCharset();
    return charset;
}

// A notice: what the user should know while the run goes on.
inline void Say(const std::string& message) {
    const std::string line = text::VisibleControls(message, PeoplesCharset()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The one way a problem becomes what the program says and the status it ends with: its
// description on standard error, a problem that no one placed in a file being the program's own
// ("ostrod-host: ..."); answers the problem's exit status.
inline int Report(problems::LocatedProblem problem) {
    if (problem.file.empty()) problem.file = kProgram;
    Say(problems::Describe(problem));
    return problem.status;
}

// A fault of the run, the program's own.
inline problems::LocatedProblem Fault(std::string message) {
    return {.file = kProgram, .message = std::move(message), .status = problems::kExitFault};
}

}  // namespace app
