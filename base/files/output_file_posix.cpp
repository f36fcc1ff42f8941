// Output files on a POSIX system. The content is written into an O_TMPFILE file of the target's
// folder, which has no name until it is linked in, so that nothing can be planted there and a
// killed run leaves nothing behind; where the file system has no O_TMPFILE, into a new file of a
// random name made with O_CREAT | O_EXCL | O_NOFOLLOW.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>

#include "base/files/input_file.h"
#include "base/files/output_file_posix.h"
#include "base/problems/located_problem.h"

namespace files {
namespace {

constexpr int kMostLinks = 40;  // as the kernel itself follows
constexpr int kNameTries = 100;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as any program makes files

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LinkTarget(const std::string& link, const std::string& given) {
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length < 0) throw problems::ProblemError(given, OpenProblem(errno));
    const std::string text(target, static_cast<std::size_t>(length));
    return text.starts_with('/') ? text : FolderOf(link) + "/" + text;
}

FileIdentity IdentityOf(const struct stat& facts, std::string name = {}) {
    return {static_cast<std::uint64_t>(facts.st_dev), static_cast<std::uint64_t>(facts.st_ino), std::move(name)};
}

bool WriteAll(int fd, std::string_view text, int& error) {
    while (!text.empty()) {
        const ssize_t count = write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            error = count < 0 ? errno : ENOSPC;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// The program's standard output or error when that stream writes to the very file `target` is.
std::FILE* StandardStreamOf(const struct stat& target) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat facts {};
        if (fstat(fd, &facts) == 0 && facts.st_dev == target.st_dev && facts.st_ino == target.st_ino)
            return fd == STDOUT_FILENO ? stdout : stderr;
    }
    return nullptr;
}

std::string RandomName(const std::string& path) {
    static std::mt19937_64 random{std::random_device{}()};
    return FolderOf(path) + "/." + NameOf(path) + "." + std::to_string(random()) + ".tmp";
}

}  // namespace

std::optional<FileIdentity> RegularFileIdentity(const std::string& path) {
    struct stat facts {};
    if (path == "-" || stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
    return IdentityOf(facts);
}

OutputFile::State::State(std::string asGiven) : given(std::move(asGiven)) { Resolve(); }

OutputFile::State::~State() {
    if (fd >= 0) close(fd);
    if (!named.empty()) unlink(named.c_str());
}

void OutputFile::State::Fail(const std::string& message) const { throw problems::ProblemError(given, message); }

void OutputFile::State::Resolve() {
    path = given;
    struct stat target {};
    const bool there = stat(given.c_str(), &target) == 0;
    // The file the program's own standard output or error writes to (ostrod-host ... --log
    // /dev/stdout > file) is written into through that stream, never replaced: replaced, it
    // would take with it, unlinked, what the program prints there.
    if (there && (standard = StandardStreamOf(target))) {
        kind = Kind::Stream;
        return;
    }
    // A name that leads to a pipe, a terminal or a device is written into, through whatever links
    // the system takes it: followed by hand, /dev/stdout into a pipe ends at /proc/self/fd/1, a
    // link to "pipe:[N]", which names no file.
    if (there && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        kind = Kind::Stream;
        return;
    }
    for (int links = 0;; ++links) {
        struct stat facts {};
        if (lstat(path.c_str(), &facts) != 0) {
            if (errno != ENOENT) Fail(OpenProblem(errno));
            return ResolveNew();
        }
        if (S_ISLNK(facts.st_mode)) {
            if (links == kMostLinks) Fail("a loop of symbolic links");
            path = LinkTarget(path, given);
            continue;
        }
        if (S_ISDIR(facts.st_mode)) Fail("is a folder");
        if (!S_ISREG(facts.st_mode)) {
            kind = Kind::Stream;
            return;
        }
        // Renaming over a file the user may not write would get round its permissions.
        if (access(path.c_str(), W_OK) != 0) Fail(OpenProblem(errno));
        kind = Kind::Replaced;
        replaced = facts;
        identity = IdentityOf(facts);
        return CheckFolder();
    }
}

void OutputFile::State::ResolveNew() {
    kind = Kind::NewFile;
    struct stat folder {};
    if (stat(FolderOf(path).c_str(), &folder) != 0)
        Fail(errno == ENOENT ? "its folder " + FolderOf(path) + " does not exist" : OpenProblem(errno));
    if (!S_ISDIR(folder.st_mode)) Fail("a part of its path is not a folder");
    identity = IdentityOf(folder, NameOf(path));
    CheckFolder();
}

void OutputFile::State::CheckFolder() const {
    if (access(FolderOf(path).c_str(), W_OK | X_OK) != 0)
        Fail("cannot be written in its folder: " + OpenProblem(errno));
}

void OutputFile::State::OpenTemporary() {
    fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
        if (!named.empty() && errno != EEXIST) break;
        named = RandomName(path);
        fd = open(named.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, kNewFileMode);
    }
    if (fd < 0) {
        named.clear();
        Fail("cannot be written: " + OpenProblem(errno));
    }
    if (kind == Kind::Replaced) {
        // The owner can be kept only by a privileged user; the mode by anyone.
        if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {}
        fchmod(fd, replaced.st_mode & 07777);
    }
}

// The O_TMPFILE file gets its name; a new target is linked straight into place.
void OutputFile::State::LinkIn() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (kind == Kind::NewFile && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    for (int tries = 0; tries < kNameTries; ++tries) {
        named = RandomName(path);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) return Rename();
        if (errno != EEXIST) break;
    }
    named.clear();
    Fail("cannot be written: " + OpenProblem(errno));
}

void OutputFile::State::Rename() {
    if (rename(named.c_str(), path.c_str()) != 0) {
        const int why = errno;
        unlink(named.c_str());
        named.clear();
        Fail("cannot be replaced: " + OpenProblem(why));
    }
    named.clear();
}

void OutputFile::State::Finish() {
    if (kind != Kind::Stream && error == 0 && fsync(fd) != 0) error = errno;
    if (error != 0) Fail("cannot be written: " + OpenProblem(error));
    if (kind != Kind::Stream) named.empty() ? LinkIn() : Rename();
    if (fd >= 0) close(fd);  // none for a standard stream, which stays the program's
    fd = -1;
}

void OutputFile::Open() {
    State& state = *state_;
    if (state.standard) return;
    if (state.kind != Kind::Stream) return state.OpenTemporary();
    state.fd = open(state.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (state.fd < 0) state.Fail("cannot be written: " + OpenProblem(errno));
}

void OutputFile::Put(std::string_view text) {
    State& state = *state_;
    if (state.error != 0) return;
    if (!state.standard) {
        WriteAll(state.fd, text, state.error);
        return;
    }
    // Flushed at once, after what the program had buffered there: in the order written.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), state.standard) != text.size() || std::fflush(state.standard) != 0)
        state.error = errno != 0 ? errno : EIO;
}

void OutputFile::Finish() { state_->Finish(); }

}  // namespace files
