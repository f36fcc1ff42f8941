// What the tests that run whole programs share: reading a file back, quoting for the shell, and
// running a command with its standard streams caught in files.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// The file's bytes; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One shell word holding text exactly.
inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Outcome {
    int status;  // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// Runs a shell command with standard input empty and its output and errors caught in files of
// folder, and answers all three.
inline Outcome RunCaught(const std::string& command, const std::filesystem::path& folder) {
    const std::filesystem::path out = folder / "stdout";
    const std::filesystem::path err = folder / "stderr";
    const int raw =
        std::system((command + " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + " </dev/null").c_str());
    return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

}  // namespace test_support
