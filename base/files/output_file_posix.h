// What an output file keeps on a POSIX system, seen only by output_file.cpp, which makes and
// deletes it, and output_file_posix.cpp, which does the rest: where the path leads, the descriptor
// the content goes into, and the temporary's name where it has one.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "base/files/output_file.h"

namespace files {

struct OutputFile::State {
    // Finds where the path leads. Throws ProblemError.
    explicit State(std::string asGiven);
    // Closes what is open; a temporary with a name is removed.
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    [[noreturn]] void Fail(const std::string& message) const;
    void Resolve();
    void ResolveNew();
    void CheckFolder() const;
    void OpenTemporary();
    void LinkIn();
    void Rename();
    void Finish();

    std::string given;
    std::string path;  // through links, the file written
    Kind kind = Kind::NewFile;
    std::optional<FileIdentity> identity;
    struct stat replaced {};
    int fd = -1;
    std::string named;  // the temporary's name where there is no O_TMPFILE
    int error = 0;      // the first failed write's
    // The program's own standard output or error, when the output is the very file it writes to:
    // the content goes through it, in order with what the program prints there itself.
    std::FILE* standard = nullptr;
};

}  // namespace files
