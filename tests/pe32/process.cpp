/*
 * Queues the child's stream redirections and folder change, spawns it with the caller's
 * environment, then blocks until it ends and folds its wait status into one integer. The queued
 * actions run in the child in the order they were added, so the caller's own streams and folder
 * stay as they are. A failed start or wait throws instead of returning a status.
 */
#include "tests/pe32/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace pe32 {
namespace {

constexpr int kSignalStatusBase = 128;
constexpr mode_t kFileMode = 0644;

// Ties the action list to a scope, so it is destroyed also when a throw leaves RunProgram; copying
// is barred because two owners would destroy it twice.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void open(int fd, const char* path, int flags) {
        posix_spawn_file_actions_addopen(&actions_, fd, path, flags, kFileMode);
    }
    void chdir(const char* folder) { posix_spawn_file_actions_addchdir_np(&actions_, folder); }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& stdoutPath,
               const std::filesystem::path& stderrPath, const RunPlace& place) {
    // Every stream goes to a file: a server that a program leaves running (wine's) must not hold
    // the test runner's pipes open. The streams' paths are made whole first: the program may start
    // in another folder.
    FileActions actions;
    actions.open(0, std::filesystem::absolute(place.input).c_str(), O_RDONLY);
    actions.open(1, std::filesystem::absolute(stdoutPath).c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    actions.open(2, std::filesystem::absolute(stderrPath).c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    // An empty path would make the child's chdir fail, so none is queued.
    if (!place.folder.empty()) actions.chdir(place.folder.c_str());
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The error comes back as the result, not through errno.
    if (const int error = posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ); error != 0) {
        throw std::runtime_error(argv[0] + ": cannot be started: " + std::strerror(error));
    }
    int status = 0;
    // A signal handled here can interrupt the wait, which then starts again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error(argv[0] + ": lost: " + std::strerror(errno));
    }
    // Exit 3 gives 3; death by SIGKILL (9) gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalStatusBase + WTERMSIG(status);
}

}  // namespace pe32
