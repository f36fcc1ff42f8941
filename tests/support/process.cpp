#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace test_support {
namespace {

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

    void Write(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t wrote = write(fd_, text.data() + done, text.size() - done);
            if (wrote < 0 && errno != EINTR) Broken("cannot write standard input");
            if (wrote > 0) done += static_cast<std::size_t>(wrote);
        }
        if (lseek(fd_, 0, SEEK_SET) != 0) Broken("cannot rewind standard input");
    }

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

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void Dup(int fd, int onto) { posix_spawn_file_actions_adddup2(&actions_, fd, onto); }
    void Open(int onto, const std::filesystem::path& file) {
        posix_spawn_file_actions_addopen(&actions_, onto, file.c_str(), O_RDONLY, 0);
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
    std::map<std::string, std::string> settings{{"LC_ALL", "C.UTF-8"}};
    for (const auto& [name, value] : program.environment) settings[name] = value;
    std::vector<std::string> words;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string word = *entry;
        if (!settings.contains(word.substr(0, word.find('=')))) words.push_back(word);
    }
    for (const auto& [name, value] : settings) words.push_back(name + "=" + value);
    return words;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

int StatusOf(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : kSignalStatusBase + WTERMSIG(raw); }

}  // namespace

Outcome RunProgram(const Program& program) {
    if (program.argv.empty()) throw std::runtime_error("process runner: no program to run");
    ScratchFile in, out, err;
    in.Write(program.input);
    FileActions actions;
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
    const int error = posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (error != 0) return {kNotStartedStatus, "", words[0] + ": cannot be started: " + std::strerror(error) + "\n"};
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0) {
        if (errno != EINTR) Broken(words[0] + ": lost");
    }
    return {StatusOf(raw), out.ReadAll(), err.ReadAll()};
}

}  // namespace test_support
