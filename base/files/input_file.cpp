/*
 * Reads a whole file or standard input into one string and turns each failure it meets into a
 * ProblemError with plain words. ReadInputFile rules out folders, opens the path and hands the
 * descriptor to ReadAll, which loops over chunks until the end, a NUL byte or the limit. The
 * platform differences stay in a few small functions with the same names on both sides, and errno
 * carries the reason from them to OpenProblem.
 */
#include "base/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "base/files/text_lines.h"
#include "base/memory/fresh_memory.h"
#include "base/problems/located_problem.h"

namespace files {
namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr int kStandardInput = 0;

#if defined(_WIN32)
using ReadCount = int;
// Without _O_BINARY Windows would turn CR LF into LF and take a Ctrl-Z byte for the end of the
// file.
int OpenForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }
ReadCount ReadSome(int fd, char* buffer, std::size_t size) { return _read(fd, buffer, static_cast<unsigned>(size)); }
void CloseFile(int fd) { _close(fd); }
bool IsFolder(const char* path) {
    struct _stat64 facts {};
    return _stat64(path, &facts) == 0 && (facts.st_mode & _S_IFDIR) != 0;
}
std::size_t SizeOf(int fd) {
    struct _stat64 facts {};
    return _fstat64(fd, &facts) == 0 && (facts.st_mode & _S_IFREG) != 0 ? std::size_t(facts.st_size) : 0;
}
#else
using ReadCount = ssize_t;
// Without O_NONBLOCK a pipe with no writer would hold the open for ever; reads block again after.
int OpenForReading(const char* path) {
    // O_NOCTTY keeps a terminal given as the path from becoming the process's controlling
    // terminal; O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
ReadCount ReadSome(int fd, char* buffer, std::size_t size) {
    ReadCount count;
    // A signal that arrives before any data makes read fail with EINTR; that is no fault of the
    // file, so the read is repeated.
    do count = read(fd, buffer, size);
    while (count < 0 && errno == EINTR);
    return count;
}
void CloseFile(int fd) { close(fd); }
// Also false when stat fails, so a missing path goes on to OpenForReading, whose errno then gives
// the words.
bool IsFolder(const char* path) {
    struct stat facts {};
    return stat(path, &facts) == 0 && S_ISDIR(facts.st_mode);
}
// What a regular file holds now, to make room for at once; 0 for anything else.
std::size_t SizeOf(int fd) {
    struct stat facts {};
    return fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) ? std::size_t(facts.st_size) : 0;
}
#endif

// The limit in the words a person uses: "1 GiB", "64 KiB", "1000 bytes".
std::string LimitText(std::size_t limit) {
    // The largest unit is tried first and only an exact multiple is taken: 65536 is no multiple of
    // a GiB or a MiB but 64 times a KiB, so "64 KiB"; 1000 fits none and falls through to bytes.
    for (const auto& [unit, size] :
         {std::pair{"GiB", std::size_t{1} << 30}, {"MiB", std::size_t{1} << 20}, {"KiB", std::size_t{1} << 10}})
        if (limit % size == 0) return std::to_string(limit / size) + " " + unit;
    return std::to_string(limit) + " bytes";
}

// Reads to the end, the limit, or the first NUL, straight into the text, which is made large
// enough at once for a file whose size is known.
std::string ReadAll(int fd, const std::string& name, std::size_t limit) {
    std::string text;
    // The extra chunk is for the final read, which needs a full chunk of room even though it
    // returns 0. The size is only a hint: the loop reads on if the file has grown, and a pipe
    // starts from 0.
    text.reserve(std::min(SizeOf(fd), limit) + kChunk + kReadAheadBytes);
    memory::AdviseLargePages(text.data(), text.capacity());
    std::size_t filled = 0;
    for (;;) {
        // Reads may be short, so the room is measured from filled: after a first read of 100 bytes
        // the text grows from 65536 to 65636.
        if (text.size() < filled + kChunk) text.resize(filled + kChunk);
        const ReadCount count = ReadSome(fd, text.data() + filled, kChunk);
        if (count < 0) {
            // Linux answers a read of a folder with EISDIR.
            throw problems::ProblemError(name,
                                         errno == EISDIR ? "is a folder" : "cannot be read: " + OpenProblem(errno));
        }
        if (count == 0) break;
        const std::string_view read(text.data() + filled, static_cast<std::size_t>(count));
        // Only the new bytes are searched, as earlier chunks had no NUL, but the line is counted
        // from the start of the text.
        if (const std::size_t nul = read.find('\0'); nul != std::string_view::npos) {
            const std::string_view before(text.data(), filled + nul);
            throw problems::ProblemError(
                problems::LocatedProblem{name, LineAt(before, before.size()), "a NUL byte: this is not a text file"});
        }
        // A file of exactly limit bytes passes. Checking after each read keeps an endless device
        // from filling memory: at most one chunk beyond the limit is ever read.
        if (filled + read.size() > limit)
            throw problems::ProblemError(name, "larger than " + LimitText(limit) + ": not read further");
        filled += read.size();
    }
    text.resize(filled);
    if (text.capacity() - text.size() < kReadAheadBytes) text.reserve(text.size() + kReadAheadBytes);
    return text;
}

}  // namespace

std::string OpenProblem(int error) {
    switch (error) {
        case ENOENT: return "no such file";
        case EACCES:
        case EPERM: return "permission denied";
        case EISDIR: return "is a folder";
        case ENOTDIR: return "a part of its path is not a folder";
        case ENAMETOOLONG: return "the name is too long";
#if defined(ELOOP)
        case ELOOP: return "a loop of symbolic links";
#endif
        case ENXIO:
        case ENODEV: return "no such device";
        case EROFS: return "on a read-only file system";
        case ENOSPC: return "no space left on the device";
#if defined(EDQUOT)
        case EDQUOT: return "the disk quota is used up";
#endif
        case EIO: return "an input/output error";
        case EFBIG: return "larger than the file size limit";
        case EMFILE:
        case ENFILE: return "too many open files";
        default: return "system error " + std::to_string(error);
    }
}

std::string ReadInputFile(const std::string& path, const std::string& name, std::size_t limit) {
    try {
        if (path == "-") return ReadAll(kStandardInput, name, limit);
        // Windows opens no folder for reading, and says only "permission denied" when asked to.
        if (IsFolder(path.c_str())) throw problems::ProblemError(name, "is a folder");
        const int fd = OpenForReading(path.c_str());
        if (fd < 0) throw problems::ProblemError(name, OpenProblem(errno));
        try {
            std::string text = ReadAll(fd, name, limit);
            CloseFile(fd);
            return text;
        } catch (...) {
            // Covers both a ProblemError and a bad_alloc from the growing text; the latter is
            // rethrown to the outer handler, which gives it the file's name.
            CloseFile(fd);
            throw;
        }
    } catch (const std::bad_alloc&) {
        throw problems::ProblemError(name, "too large to hold in memory");
    }
}

}  // namespace files
