/*
 * Carries a problem in an exception: the shorter constructors fill a LocatedProblem and delegate
 * to the first, which describes it.
 */
#include "base/problems/located_problem.h"

#include "base/text/visible_text.h"

namespace problems {

std::string Describe(const LocatedProblem& problem) {
    std::string text;
    if (!problem.file.empty()) {
        text = problem.file;
        if (problem.line > 0) text += ":" + std::to_string(problem.line);
        text += ": ";
    }
    return text::VisibleControls(text + problem.message);
}

// The base is initialised before problem_, so Describe reads the problem before it is moved from.
ProblemError::ProblemError(LocatedProblem problem)
    : std::runtime_error(Describe(problem)), problem_(std::move(problem)) {}

ProblemError::ProblemError(std::string file, std::string message)
    : ProblemError(LocatedProblem{std::move(file), 0, std::move(message)}) {}

ProblemError::ProblemError(std::string message) : ProblemError(LocatedProblem{{}, 0, std::move(message)}) {}

}  // namespace problems
