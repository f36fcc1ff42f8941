// Output files on a POSIX system. The content is written into an O_TMPFILE file of the target's
// folder, which has no name until it is linked in, so that nothing can be planted there and a
// killed run leaves nothing behind. Where the file system has no O_TMPFILE (NFS, vfat, FUSE),
// the content waits in a nameless file of the system's temporary folder until the outputs are
// written, and then goes into a new file of a random name beside the target, made with O_CREAT |
// O_EXCL | O_NOFOLLOW, which is removed again on every way out the program has: by its owner, and
// by a handler when one of the signals that end the program comes. Only SIGKILL (or a crash)
// between its making and its rename can leave it behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "base/files/input_file.h"
#include "base/files/output_file_posix.h"
#include "base/problems/located_problem.h"

namespace files {
namespace {

constexpr int kMostLinks = 40;  // as the kernel itself follows
constexpr int kNameTries = 100;
constexpr mode_t kNewFileMode = 0666;   // less the umask, as any program makes files
constexpr std::size_t kNameKept = 200;  // of the target's name, in its temporary's: within NAME_MAX
constexpr std::size_t kCopyBytes = 1 << 16;
// Set in the environment, outputs are written as on a file system without O_TMPFILE: the way the
// tests take to reach that path on any file system.
constexpr const char* kNoTmpfileSwitch = "OSTROD_NO_O_TMPFILE";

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
    return FolderOf(path) + "/." + NameOf(path).substr(0, kNameKept) + "." + std::to_string(random()) + ".tmp";
}

// The named temporaries alive now, for the handler that removes them when a signal ends the
// program. A slot is claimed, filled, then marked live; the handler reads live slots only.
constexpr int kSlots = 16;
constexpr int kFree = 0;
constexpr int kClaimed = 1;
constexpr int kLive = 2;
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
struct Slot {
    std::atomic<int> state{kFree};
    char name[PATH_MAX];
};
Slot g_slots[kSlots];
struct sigaction g_before[std::size(kEndingSignals)];

// What was there before is what the signal does: a signal ignored or handled leaves the
// temporaries to their owner; one that ends the program removes them first.
void RemoveNamedTemporaries(int signal) {
    std::size_t which = 0;
    while (kEndingSignals[which] != signal) ++which;
    const struct sigaction& before = g_before[which];
    if (before.sa_handler == SIG_IGN) return;
    if (before.sa_handler != SIG_DFL && (before.sa_flags & SA_SIGINFO) == 0) return before.sa_handler(signal);
    for (Slot& slot : g_slots)
        if (slot.state.load() == kLive) unlink(slot.name);
    sigaction(signal, &before, nullptr);
    raise(signal);
}

bool CatchEndingSignals() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        struct sigaction removal {};
        removal.sa_handler = RemoveNamedTemporaries;
        sigemptyset(&removal.sa_mask);
        sigaction(kEndingSignals[i], &removal, &g_before[i]);
    }
    return true;
}

// The slot the name is kept in, or -1 when every slot is taken (the name is then removed by its
// owner only).
int KeepForSignals(const std::string& name) {
    static const bool caught = CatchEndingSignals();
    (void)caught;
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kClaimed)) continue;
        name.copy(g_slots[i].name, name.size());
        g_slots[i].name[name.size()] = '\0';
        g_slots[i].state.store(kLive);
        return i;
    }
    return -1;
}

void LetGo(int& slot) {
    if (slot < 0) return;
    g_slots[slot].state.store(kClaimed);
    g_slots[slot].state.store(kFree);
    slot = -1;
}

}  // namespace

std::optional<FileIdentity> RegularFileIdentity(const std::string& path) {
    struct stat facts {};
    if (path == "-" || stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
    return IdentityOf(facts);
}

std::optional<FileIdentity> StandardInputIdentity() {
    struct stat facts {};
    if (fstat(STDIN_FILENO, &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
    return IdentityOf(facts);
}

OutputFile::State::State(std::string asGiven) : given(std::move(asGiven)) { Resolve(); }

OutputFile::State::~State() {
    if (fd >= 0) close(fd);
    if (spool != nullptr) std::fclose(spool);
    if (!named.empty()) unlink(named.c_str());
    LetGo(slot);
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
    // link to "pipe:[N]", which names no file. The links on the way are still judged.
    if (there && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        for (int links = 0; links < kMostLinks; ++links) {
            struct stat facts {};
            if (lstat(path.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) break;
            CheckLink(path, facts);
            path = LinkTarget(path, given);
        }
        path = given;
        kind = Kind::Stream;
        return;
    }
    FollowLinks();
}

void OutputFile::State::FollowLinks() {
    for (int links = 0;; ++links) {
        struct stat facts {};
        if (lstat(path.c_str(), &facts) != 0) {
            if (errno != ENOENT) Fail(OpenProblem(errno));
            return ResolveNew();
        }
        if (S_ISLNK(facts.st_mode)) {
            if (links == kMostLinks) Fail("a loop of symbolic links");
            CheckLink(path, facts);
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

// As the system itself follows links (Linux's protected_symlinks): in a folder that everyone may
// write and that keeps each one's files their own (sticky, as /tmp is), a link is followed only
// for its owner, or when it is the folder owner's. Another user's link there leads wherever that
// user chose, and the output would replace a file of this user's that the link's maker picked.
void OutputFile::State::CheckLink(const std::string& link, const struct stat& facts) const {
    struct stat folder {};
    if (stat(FolderOf(link).c_str(), &folder) != 0) return;
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & kShared) != kShared || facts.st_uid == geteuid() || facts.st_uid == folder.st_uid) return;
    Fail("a symbolic link that another user made in the shared folder " + FolderOf(link) +
         ": not followed, as the system does not follow it");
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

// Opened without waiting: a pipe with no reader would hold the open for ever. Writes wait again
// once it is open.
void OutputFile::State::OpenStream() {
    fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENXIO) {
        struct stat facts {};
        if (stat(path.c_str(), &facts) == 0 && S_ISFIFO(facts.st_mode))
            Fail("a pipe that nobody reads: refused rather than waited on");
    }
    if (fd < 0) Fail("cannot be written: " + OpenProblem(errno));
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

void OutputFile::State::OpenTemporary() {
    if (std::getenv(kNoTmpfileSwitch) == nullptr) {
        fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
        // A file system without O_TMPFILE answers one of these; anything else is the folder's.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            Fail("cannot be written: " + OpenProblem(errno));
    }
    deferred = fd < 0;
    if (fd >= 0) KeepOwnerAndMode();
}

// A replaced file's owner and mode on the file that replaces it. The owner can be kept only by a
// privileged user; the mode by anyone.
void OutputFile::State::KeepOwnerAndMode() const {
    if (kind != Kind::Replaced) return;
    if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {}
    fchmod(fd, replaced.st_mode & 07777);
}

// The named temporary beside the target: the file the content goes into where there is no
// O_TMPFILE, and the name an O_TMPFILE file takes before it replaces the target.
void OutputFile::State::MakeNamed() {
    const std::string self = fd >= 0 ? "/proc/self/fd/" + std::to_string(fd) : std::string();
    int why = 0;
    for (int tries = 0; tries < kNameTries; ++tries) {
        named = RandomName(path);
        const int made = self.empty()
                             ? open(named.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, kNewFileMode)
                             : linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW);
        if (made >= 0) {
            slot = KeepForSignals(named);
            if (self.empty()) fd = made;
            break;
        }
        why = errno;
        named.clear();
        if (why != EEXIST) break;
    }
    if (named.empty()) Fail("cannot be written: " + OpenProblem(why));
    if (self.empty()) KeepOwnerAndMode();
}

void OutputFile::State::Put(std::string_view text) {
    if (error != 0 || text.empty()) return;
    if (standard) {
        // Flushed at once, after what the program had buffered there: in the order written.
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), standard) != text.size() || std::fflush(standard) != 0)
            error = errno != 0 ? errno : EIO;
        return;
    }
    if (deferred && fd < 0 && spool == nullptr && (spool = std::tmpfile()) == nullptr) error = errno;
    if (error == 0) WriteAll(fd >= 0 ? fd : fileno(spool), text, error);
}

void OutputFile::State::Complete() {
    if (kind == Kind::Stream) {
        if (error != 0) Fail("cannot be written: " + OpenProblem(error));
        return;
    }
    if (deferred && fd < 0 && error == 0) {
        MakeNamed();
        if (spool != nullptr) {
            std::rewind(spool);
            char buffer[kCopyBytes];
            for (std::size_t count; error == 0 && (count = std::fread(buffer, 1, sizeof buffer, spool)) > 0;)
                WriteAll(fd, {buffer, count}, error);
            if (error == 0 && std::ferror(spool)) error = EIO;
            std::fclose(spool);
            spool = nullptr;
        }
    }
    // A write the system took may still fail on its way to the disk: only fsync tells.
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (error != 0) Fail("cannot be written: " + OpenProblem(error));
    if (kind == Kind::Replaced && named.empty()) MakeNamed();
}

// A new target is linked straight into place; anything else is renamed over the target.
void OutputFile::State::Place() {
    if (kind != Kind::Stream && named.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return Forget();
        if (errno != EEXIST) Fail("cannot be written: " + OpenProblem(errno));
        MakeNamed();  // made by someone else since: replaced as any file is
    }
    if (kind != Kind::Stream && rename(named.c_str(), path.c_str()) != 0) {
        const int why = errno;
        unlink(named.c_str());
        named.clear();
        LetGo(slot);
        Fail("cannot be replaced: " + OpenProblem(why));
    }
    Forget();
}

// In place: nothing is left to remove.
void OutputFile::State::Forget() {
    named.clear();
    LetGo(slot);
    if (fd >= 0) close(fd);  // none for a standard stream, which stays the program's
    fd = -1;
}

void OutputFile::Open() {
    State& state = *state_;
    if (state.standard) return;
    if (state.kind != Kind::Stream) return state.OpenTemporary();
    state.OpenStream();
}

void OutputFile::Put(std::string_view text) { state_->Put(text); }

}  // namespace files
