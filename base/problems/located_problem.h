// What went wrong, and where: the one way every part of the stand-ins and the host program tells
// a problem, as one error function serves a whole library.
//
// - A problem is a LocatedProblem: the file and the line it is at, where it has them, what is
//   wrong, and the exit status it leads to: kExitBadInput for what the user gave (a mesh file, a
//   script, an option, an output that cannot be written), kExitFault for the run itself going
//   wrong (something left behind, a host fault).
// - It is raised one way: throw ProblemError. A function that meets a problem throws it; none
//   answers one as a text that may be absent, through an out-parameter or as a type of its own.
//   Code that reads a text without knowing its file raises the problem placed in no file, and the
//   caller that knows the file puts it in front (a model's import, a script's command).
// - Where no exception may pass, the problem travels as a LocatedProblem value, beside the result
//   or in its place, and is raised again or reported on the other side: across the stand-in
//   toolkit's driver interface (the DLL and the program each carry their own C++ runtime), out of
//   the toolkit's input while the plug-in's code, built without exceptions, is below it on the
//   stack, and from a child process, as bytes.
// - The program turns a problem into its message and its exit status in one place, app::Report
//   (app/say.h): Describe's text on standard error, the program's own name in front of a problem
//   that no one placed in a file.
// - What is no problem keeps a form of its own: a notice, which leaves the run going (a refused
//   drop, commands left over, what an import noticed); a value that may be absent; and a broken
//   contract of the stand-ins, which aborts as the real host or toolkit would.
#pragma once

#include <stdexcept>
#include <string>

namespace problems {

// The exit statuses a problem leads to.
constexpr int kExitFault = 1;
constexpr int kExitBadInput = 2;

// Line 1-based; 0 where no line applies (a file that cannot be opened, an option). An empty file
// is a problem not yet placed in a file: its reader's caller names the file.
struct LocatedProblem {
    std::string file;
    int line = 0;
    std::string message;
    int status = kExitBadInput;
};

// "FILE:LINE: problem", "FILE: problem" without a line, "problem" without a file; every control
// character shown as an escape, so that nothing from a file reaches the terminal as a code.
std::string Describe(const LocatedProblem& problem);

// The problem raised: what() is its description.
class ProblemError : public std::runtime_error {
public:
    explicit ProblemError(LocatedProblem problem);
    // Bad input, placed in a file with no line.
    ProblemError(std::string file, std::string message);
    // Bad input not yet placed in a file.
    explicit ProblemError(std::string message);
    const LocatedProblem& Problem() const { return problem_; }

private:
    LocatedProblem problem_;
};

}  // namespace problems
