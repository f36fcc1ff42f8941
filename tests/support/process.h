// Runs a program to its end, as the tests and the benchmarks run ours: started straight from its
// words (no shell), standard input fed from a text, standard output and errors caught.
//
// Every stream is a file that the runner reads back when the program has ended, never a pipe: a
// server the program leaves running (wine's) keeps its copies of the streams open, and a pipe
// held open that way would leave the runner waiting for an end that never comes.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// What to run.
// Default member initializers let a caller name only the fields it sets ({.argv = ...}).
struct Program {
    // The program and its arguments; a program named without a slash is looked for on PATH.
    std::vector<std::string> argv{};
    // Its standard input, whole; it reads end of file after it.
    std::string input{};
    // When given, standard input is read from this file (a fifo, a device) instead of input.
    std::filesystem::path inputFile{};
    // Its working directory; empty: this process's. A program given by a relative path is found
    // from there.
    std::filesystem::path folder{};
    // Set in its environment, over this process's own. LC_ALL is C.UTF-8 unless it is set here:
    // what the program shows people depends on the locale, and every run shows the same.
    std::map<std::string, std::string> environment{};
};

struct Outcome {
    // The exit status; 128 + the signal when a signal ended it; 127 when it could not be started
    // (err then says why), as a shell answers.
    int status = 0;
    std::string out;
    std::string err;
};

constexpr int kSignalStatusBase = 128;
constexpr int kNotStartedStatus = 127;

// Runs the program and waits for its end. Throws std::runtime_error only when the runner itself
// cannot work (no temporary file, a child lost).
Outcome RunProgram(const Program& program);

// A pseudo-terminal of the program's own, in raw mode, with keys typed before it starts.
struct Terminal {
    std::string keys{};
    int columns = 100;
    int lines = 30;
};

// Runs the program with the terminal as its standard input and output and as its controlling
// terminal; what it writes there is read as it comes (so that it never waits for room) and
// answered in `out`. Standard error is caught as RunProgram catches it; `input` and `inputFile`
// are not used.
Outcome RunOnTerminal(const Program& program, const Terminal& terminal);

}  // namespace test_support
