// What an output file keeps on a POSIX system, seen only by output_file.cpp, which makes and
// deletes it, and output_file_posix.cpp, which does the rest: where the path leads, the descriptor
// the content goes into, and the temporary's name where it has one.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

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
    void FollowLinks();
    void CheckLink(const std::string& link, const struct stat& facts) const;
    void ResolveNew();
    void CheckFolder() const;
    void OpenStream();
    void OpenTemporary();
    void KeepOwnerAndMode() const;
    void MakeNamed();
    void Put(std::string_view text);
    void Complete();
    void Place();
    void Forget();

    std::string given;
    std::string path;  // through links, the file written
    Kind kind = Kind::NewFile;
    std::optional<FileIdentity> identity;
    struct stat replaced {};
    int fd = -1;
    // Where the file system has no O_TMPFILE, what comes before Complete waits in a file of the
    // system's temporary folder that has no name, so that the named temporary beside the target
    // is made only when the outputs are written.
    bool deferred = false;
    std::FILE* spool = nullptr;
    std::string named;  // the temporary's name, while it has one
    int slot = -1;      // its place among the names removed when a signal ends the program
    int error = 0;      // the first failed write's
    // The program's own standard output or error, when the output is the very file it writes to:
    // the content goes through it, in order with what the program prints there itself.
    std::FILE* standard = nullptr;
};

}  // namespace files
