/*
 * Forks a child onto a new pseudo-terminal, where it becomes the host program, while the parent
 * plays the terminal in a single poll loop. The loop first only reads, until the window's title
 * appears; from then on it feeds in the keys and keeps draining the screen. When reading ends, the
 * child is reaped, and its exit status decides whether the time counts.
 */
#include "bench/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "bench/run_program.h"

namespace bench {
namespace {

// The window's title, once it shows, says the program waits for its first key.
constexpr const char* kWindowTitle = "Ostrod Tree";
constexpr std::size_t kReadChunk = 1 << 16;
constexpr int kWheelDownButton = 65;

// Runs in the forked child and does not return: a failed exec ends it with 127, which the parent's
// status check turns into nullopt.
[[noreturn]] void StartInChild(const std::vector<std::string>& arguments) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    const std::string program = ProgramFolder() + "/ostrod-host";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // What the program says on standard error would only be painted over by the window.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

// Columns and lines go out counted from 1, so WheelDown(10, 6) gives ESC, then `[<65;11;7M`.
std::string keys::WheelDown(int column, int line) {
    return "\x1b[<" + std::to_string(kWheelDownButton) + ";" + std::to_string(column + 1) + ";" +
           std::to_string(line + 1) + "M";
}

std::optional<double> RunAtTerminal(const TerminalRun& run) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(run.columns);
    size.ws_row = static_cast<unsigned short>(run.lines);
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return std::nullopt;
    if (child == 0) StartInChild(run.arguments);
    // With a blocking write, a long run of keys could stall here while the program stalls on a
    // screen nobody reads.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    std::string seen;  // what the screen showed before the title did
    bool typing = false;
    std::size_t typed = 0;
    std::chrono::steady_clock::time_point start;
    std::string chunk(kReadChunk, '\0');
    for (;;) {
        // POLLOUT is asked for only while keys are left; otherwise a writable terminal would wake
        // poll again and again.
        pollfd watched{master, static_cast<short>(POLLIN | (typing && typed < run.keys.size() ? POLLOUT : 0)), 0};
        if (poll(&watched, 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched.revents & POLLOUT) {
            // A write may take only part of the keys; `typed` marks where the next one resumes.
            const ssize_t wrote = write(master, run.keys.data() + typed, run.keys.size() - typed);
            if (wrote > 0) typed += static_cast<std::size_t>(wrote);
        }
        if (watched.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = read(master, chunk.data(), chunk.size());
            if (got < 0 && errno == EAGAIN) continue;
            if (got <= 0) break;  // the program closed the terminal: it has ended
            if (!typing) {
                // Chunks are gathered because the title may be split between two reads.
                seen.append(chunk.data(), static_cast<std::size_t>(got));
                if (seen.find(kWindowTitle) != std::string::npos) {
                    typing = true;
                    start = std::chrono::steady_clock::now();
                    seen.clear();
                }
            }
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    const auto end = std::chrono::steady_clock::now();
    close(master);
    if (!typing || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace bench
