// What went wrong with a file the program was given, and where: the one way every part of the
// stand-ins and the host program tells a problem with its input or its output.
#pragma once

#include <stdexcept>
#include <string>

namespace files {

// Line 1-based; 0 where no line applies (a file that cannot be opened, an option). An empty file
// is a problem not yet placed in a file: its reader's caller names the file.
struct LocatedProblem {
    std::string file;
    int line = 0;
    std::string message;
};

// "FILE:LINE: problem", "FILE: problem" without a line, "problem" without a file; every control
// character shown as an escape, so that nothing from a file reaches the terminal as a code.
std::string Describe(const LocatedProblem& problem);

// The problem thrown: what() is its description.
class ProblemError : public std::runtime_error {
public:
    explicit ProblemError(LocatedProblem problem);
    ProblemError(std::string file, std::string message);
    const LocatedProblem& Problem() const { return problem_; }

private:
    LocatedProblem problem_;
};

}  // namespace files
