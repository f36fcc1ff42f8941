// Runs a program to its end with its standard streams in files, as a test harness needs it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pe32 {

// Where the program runs: its working folder (empty: the caller's) and what standard input reads.
struct RunPlace {
    std::filesystem::path folder;
    std::filesystem::path input = "/dev/null";
};

// The result is the exit status, or 128 + the signal that ended the program; throws
// std::runtime_error when the program cannot be started.
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& stdoutPath,
               const std::filesystem::path& stderrPath, const RunPlace& place = {});

}  // namespace pe32
