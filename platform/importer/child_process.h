// Running a piece of work in a child process of its own, its answer coming back over a pipe, so
// that a crash, a hang or runaway memory inside the work ends only the child.
//
// The child starts as a copy of the caller (fork, no exec): the work is any function of this
// program. Its standard input is empty and its standard output is thrown away, so it can neither
// take the caller's input nor write into the caller's output; it ends with _exit, so the
// caller's buffered output and exit handlers run once, in the caller. Fault handlers installed by
// sanitizers or a fuzzer are put back to the system's defaults in the child: a fault there is the
// child's death, reported by the caller, not a report of the caller's own. Once the answer is
// whole the caller has it: the child is reaped by a thread of its own, and killed if it has not
// ended by the time limit.
//
// The child never outlives the caller: the system kills it when the thread that started it ends
// (the caller's killed, by any signal, or done), and a caller that was gone before the child could
// ask for that is seen at once. Its processor time is limited too, a little beyond the time limit:
// a backstop that holds even when nobody is left to keep the time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace importer {

struct ChildLimits {
    std::chrono::milliseconds time{30'000};
    std::chrono::seconds processorTime{35};  // 0 sets no limit
    // Address space the child may take on beyond what it has when it starts; 0 sets no limit.
    std::uint64_t addressSpace = std::uint64_t(4) << 30;
    std::size_t answerBytes = std::size_t(1) << 30;
};

// What the work answered, when the child ended normally. Otherwise throws files::ProblemError,
// placed in no file, saying what happened ("crashed (signal 11, ...)").
std::string RunInChild(const std::function<std::string()>& work, const ChildLimits& limits);

}  // namespace importer
