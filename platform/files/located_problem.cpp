/*
 * Builds the one-line text of a problem once, at construction, and keeps the parts beside it for
 * callers that need them.
 */
#include "platform/files/located_problem.h"

#include "platform/files/visible_text.h"

namespace files {

std::string Describe(const LocatedProblem& problem) {
    std::string text;
    if (!problem.file.empty()) {
        text = problem.file;
        if (problem.line > 0) text += ":" + std::to_string(problem.line);
        text += ": ";
    }
    // Escaped after joining, so control characters in the file name are covered too.
    return VisibleControls(text + problem.message);
}

// The base is initialized before the member, so Describe reads the problem before it is moved
// from.
ProblemError::ProblemError(LocatedProblem problem)
    : std::runtime_error(Describe(problem)), problem_(std::move(problem)) {}

ProblemError::ProblemError(std::string file, std::string message)
    : ProblemError(LocatedProblem{std::move(file), 0, std::move(message)}) {}

ProblemError::ProblemError(std::string message) : ProblemError(LocatedProblem{{}, 0, std::move(message)}) {}

}  // namespace files
