// What an output file keeps on Windows, seen only by output_file.cpp, which makes and deletes it,
// and output_file_windows.cpp, which does the rest: what the path names, the handle the content
// goes into, and the temporary's name.
#pragma once

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/files/output_file.h"

namespace files {

struct OutputFile::State {
    // Finds what the path names. Throws ProblemError.
    explicit State(std::string asGiven);
    // Closes what is open; the temporary, if any, is removed.
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    [[noreturn]] void Fail(const std::string& message) const;
    void Resolve();
    void ResolveMissing(DWORD why, DWORD attributes);
    void Put(std::string_view text);
    void Complete();
    void Place();
    void Close();

    std::string given;
    Kind kind = Kind::NewFile;
    std::optional<FileIdentity> identity;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string named;
    DWORD error = 0;  // the first failed write's
    // The program's own standard output or error, when the output is the very file it writes to:
    // the content goes through it, in order with what the program prints there itself.
    std::FILE* standard = nullptr;
};

}  // namespace files
