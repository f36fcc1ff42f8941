/*
 * Starts a child process with posix_spawnp, waits for it and hands back its status and what it
 * wrote. RunProgram connects the child to unnamed files and reads them after its end;
 * RunOnTerminal gives it a pseudo-terminal and serves that while it runs, with only standard error
 * going to a file. A failure of the runner itself is thrown, while a program that cannot be
 * started is an ordinary Outcome. The words and settings must outlive the spawn, because the child
 * is given pointers into them.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace test_support {
namespace {

// Reads errno, so call it right after the failing call, before anything else can change it.
[[noreturn]] void Broken(const std::string& what) {
    throw std::runtime_error("process runner: " + what + ": " + std::strerror(errno));
}

// A file with no name in the temporary folder: gone when its last descriptor closes, the child's
// included. Close-on-exec, so that only the standard streams it is moved onto reach the child.
class ScratchFile {
public:
    ScratchFile() {
        std::string name = (std::filesystem::temp_directory_path() / "ostrod-run-XXXXXX").string();
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) Broken("cannot make a temporary file");
        unlink(name.c_str());
    }
    ~ScratchFile() { close(fd_); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    int fd() const { return fd_; }

    // A write may take only part of the text or be interrupted, so it goes on from what was taken.
    // The rewind matters because the child's copy of the descriptor shares this file position:
    // without it the child would start at the end and read nothing.
    void Write(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t wrote = write(fd_, text.data() + done, text.size() - done);
            if (wrote < 0 && errno != EINTR) Broken("cannot write standard input");
            if (wrote > 0) done += static_cast<std::size_t>(wrote);
        }
        if (lseek(fd_, 0, SEEK_SET) != 0) Broken("cannot rewind standard input");
    }

    // Reads by explicit position, since the child's writes have left the shared one at the end. It
    // also leaves that position alone for a process that still holds the file and may write more.
    std::string ReadAll() const {
        std::string text;
        char buffer[1 << 16];
        for (off_t at = 0;;) {
            const ssize_t got = pread(fd_, buffer, sizeof buffer, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) Broken("cannot read a caught stream");
            if (got == 0) return text;
            text.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
    }

private:
    int fd_ = -1;
};

// Steps the child carries out before the program starts, in the order they were added. The callers
// rely on that order.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    // The copy made by dup2 does not inherit close-on-exec, so it stays open in the program while
    // the original closes.
    void Dup(int fd, int onto) { posix_spawn_file_actions_adddup2(&actions_, fd, onto); }
    void Open(int onto, const std::filesystem::path& file, int flags = O_RDONLY) {
        posix_spawn_file_actions_addopen(&actions_, onto, file.c_str(), flags, 0);
    }
    void ChangeFolder(const std::filesystem::path& folder) {
        posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// This process's environment with the program's own settings over it, as NAME=value words.
std::vector<std::string> EnvironmentOf(const Program& program) {
    // The default goes in first so that the program's own LC_ALL can replace it.
    std::map<std::string, std::string> settings{{"LC_ALL", "C.UTF-8"}};
    for (const auto& [name, value] : program.environment) settings[name] = value;
    std::vector<std::string> words;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string word = *entry;
        // An inherited variable that is also set here is left out, so each name set here appears
        // just once, with the new value.
        if (!settings.contains(word.substr(0, word.find('=')))) words.push_back(word);
    }
    for (const auto& [name, value] : settings) words.push_back(name + "=" + value);
    return words;
}

// The pointers lead into the strings themselves: words must stay alive and unchanged while they
// are used. The null at the end is how the exec family finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// waitpid is called without options, so it reports only children that have ended: one that did not
// exit was ended by a signal. Signal 9 gives 128 + 9 = 137.
int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : kSignalStatusBase + WTERMSIG(raw); }

int WaitFor(pid_t child, const std::string& name) {
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0) {
        if (errno != EINTR) Broken(name + ": lost");
    }
    return StatusOf(raw);
}

// The master side of a pseudo-terminal, its other side raw and of the size asked for. The other
// side stays open here too, so that the keys wait there for the program however late it opens it.
class PseudoTerminal {
public:
    explicit PseudoTerminal(const Terminal& terminal) {
        // Non-blocking, so that Drain can stop when nothing is left to read. O_NOCTTY keeps the
        // terminal from becoming this process's own.
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) Broken("no pseudo-terminal");
        // ptsname may answer from a static buffer that the next call overwrites, hence the copy
        // into other_.
        const char* name = ptsname(master_);
        if (name == nullptr) Broken("no pseudo-terminal's name");
        other_ = name;
        // Raw before the keys go in, so that none of them is taken as a line's editing.
        side_ = open(other_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios modes{};
        if (side_ < 0 || tcgetattr(side_, &modes) != 0) Broken("cannot set the pseudo-terminal up");
        cfmakeraw(&modes);
        tcsetattr(side_, TCSANOW, &modes);
        winsize size{};
        size.ws_col = static_cast<unsigned short>(terminal.columns);
        size.ws_row = static_cast<unsigned short>(terminal.lines);
        // Set before the program starts, so that the first size it asks for is already right.
        ioctl(master_, TIOCSWINSZ, &size);
    }
    ~PseudoTerminal() {
        close(side_);
        close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& OtherSide() const { return other_; }

    // Types the keys while reading what the program writes, until the program has ended; answers
    // what it wrote.
    std::string Converse(const std::string& keys, pid_t child, const std::string& name) {
        // This descriptor becomes readable when the child ends, which lets one poll wait for both
        // the terminal and the end. The child must not have been waited for yet, or its process
        // number could be gone or reused.
        const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
        if (ended < 0) Broken(name + ": cannot watch it");
        std::string shown;
        std::size_t typed = 0;
        for (bool running = true; running;) {
            // Room to write is asked for only while keys remain. The terminal nearly always has
            // room, so asking afterwards would make poll return at once, over and over.
            pollfd ends[] = {{master_, static_cast<short>(POLLIN | (typed < keys.size() ? POLLOUT : 0)), 0},
                             {ended, POLLIN, 0}};
            if (poll(ends, 2, -1) < 0) {
                if (errno == EINTR) continue;
                Broken("cannot wait for the pseudo-terminal");
            }
            if (ends[0].revents & POLLOUT) {
                // The terminal may take only some of the keys; the rest go in on later turns.
                const ssize_t wrote = write(master_, keys.data() + typed, keys.size() - typed);
                if (wrote > 0) typed += static_cast<std::size_t>(wrote);
            }
            // The end is noted before the drain, so the last drain comes after everything the
            // program wrote. The other way round, output written between the two would be lost.
            running = (ends[1].revents & POLLIN) == 0;
            Drain(shown);
        }
        close(ended);
        return shown;
    }

private:
    void Drain(std::string& shown) const {
        char buffer[1 << 14];
        // Ends when read fails for want of data. As side_ is open here too, the master reports no
        // hang-up before the program has opened its side or after it has closed it.
        for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, static_cast<std::size_t>(got));
    }

    int master_ = -1;
    int side_ = -1;
    std::string other_;
};

}  // namespace

Outcome RunProgram(const Program& program) {
    if (program.argv.empty()) throw std::runtime_error("process runner: no program to run");
    ScratchFile in, out, err;
    in.Write(program.input);
    FileActions actions;
    // Opened before the change of folder below, so a relative inputFile is found from this
    // process's folder, not the program's.
    if (program.inputFile.empty()) actions.Dup(in.fd(), 0);
    else actions.Open(0, program.inputFile);
    actions.Dup(out.fd(), 1);
    actions.Dup(err.fd(), 2);
    if (!program.folder.empty()) actions.ChangeFolder(program.folder);
    std::vector<std::string> words = program.argv;
    std::vector<std::string> settings = EnvironmentOf(program);
    const std::vector<char*> argv = Pointers(words);
    const std::vector<char*> envp = Pointers(settings);
    pid_t child = 0;
    // posix_spawnp returns its error instead of setting errno, so Broken would not fit here. It
    // searches this process's PATH, not one set in program.environment.
    const int error = posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (error != 0) return {kNotStartedStatus, "", words[0] + ": cannot be started: " + std::strerror(error) + "\n"};
    const int status = WaitFor(child, words[0]);
    return {status, out.ReadAll(), err.ReadAll()};
}

Outcome RunOnTerminal(const Program& program, const Terminal& terminal) {
    if (program.argv.empty()) throw std::runtime_error("process runner: no program to run");
    PseudoTerminal pty(terminal);
    ScratchFile err;
    FileActions actions;
    // Opened by the leader of a new session, the terminal becomes its controlling terminal.
    actions.Open(0, pty.OtherSide(), O_RDWR);
    // Copies the child's descriptor 0, so it must follow the opening of the terminal there.
    actions.Dup(0, 1);
    actions.Dup(err.fd(), 2);
    if (!program.folder.empty()) actions.ChangeFolder(program.folder);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Without a session of its own the child could not gain the terminal as its controlling
    // terminal by opening it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<std::string> words = program.argv;
    std::vector<std::string> settings = EnvironmentOf(program);
    const std::vector<char*> argv = Pointers(words);
    const std::vector<char*> envp = Pointers(settings);
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], actions.get(), &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return {kNotStartedStatus, "", words[0] + ": cannot be started: " + std::strerror(error) + "\n"};
    // Converse must come before WaitFor: it needs a child not yet waited for, and a program with
    // much to show would block if nobody read the terminal.
    std::string shown = pty.Converse(terminal.keys, child, words[0]);
    const int status = WaitFor(child, words[0]);
    return {status, std::move(shown), err.ReadAll()};
}

}  // namespace test_support
