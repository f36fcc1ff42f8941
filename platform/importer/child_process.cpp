/*
 * Forks a copy of the process to run one piece of work and brings its answer back as bytes through
 * a pipe. The child silences its standard input and output, limits its address space, writes the
 * answer and leaves by _exit, while the parent reads to the end of the pipe and then collects the
 * wait status. One deadline, taken just after the fork, covers both the reading and the child's
 * exit. The answer is handed over only when the pipe was read to its end and the child left by
 * itself with status 0; otherwise the caller gets a text saying what happened.
 */
#include "platform/importer/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTROD_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OSTROD_SANITIZED 1
#endif
#if defined(OSTROD_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

namespace importer {
namespace {

using Clock = std::chrono::steady_clock;

// Exit statuses of the child's own making.
constexpr int kChildThrew = 120;
constexpr int kChildCannotAnswer = 121;
constexpr std::size_t kReadChunk = 1 << 16;
constexpr auto kReapStep = std::chrono::milliseconds(1);

// Handlers come along with the fork, so each of these is set back to its default action, which
// ends the child and leaves the signal's number in its wait status.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};

// The child's address space now: the first field of /proc/self/statm, in pages.
std::uint64_t AddressSpaceNow() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    // If the file cannot be read, pages ends up 0, which LimitAddressSpace takes as "size
    // unknown".
    statm >> pages;
    return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

void LimitAddressSpace(std::uint64_t more) {
    if (more == 0) return;
    const std::uint64_t now = AddressSpaceNow();
    // The limit counts everything the copy already has, so the allowance is added on top: with 1
    // GB in use and 4 GB more allowed, it is 5 GB. An unknown size, or a sum beyond RLIM_INFINITY,
    // sets no limit.
    if (now == 0 || now > RLIM_INFINITY - more) return;
    const rlimit limit{now + more, now + more};
    setrlimit(RLIMIT_AS, &limit);
}

void SetUpChild(const ChildLimits& limits) {
    for (const int signal : kFaultSignals) std::signal(signal, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);  // a caller that stopped listening is a failed write, not a death
#if defined(OSTROD_SANITIZED)
    __sanitizer_set_death_callback(nullptr);  // a fuzzer's callback would record the caller's input
#endif
    // What a library prints is chatter, not a message for the user; a sanitizer's report or a
    // crash note still reaches standard error.
    if (const int empty = open("/dev/null", O_RDWR); empty >= 0) {
        dup2(empty, STDIN_FILENO);
        dup2(empty, STDOUT_FILENO);
        close(empty);
    }
    LimitAddressSpace(limits.addressSpace);
}

// A pipe may take only part of the bytes, so the rest is offered again from where the last write
// stopped. An empty answer writes nothing and succeeds.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += std::size_t(wrote);
    }
    return true;
}

[[noreturn]] void RunChild(int fd, const std::function<std::string()>& work, const ChildLimits& limits) {
    SetUpChild(limits);
    std::string answer;
    try {
        answer = work();
    } catch (...) {
        // An exception must not leave this function: the child would unwind into its copy of the
        // caller's stack and carry on as a second caller.
        _exit(kChildThrew);
    }
    _exit(WriteAll(fd, answer) ? 0 : kChildCannotAnswer);
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A negative timeout would make poll wait without end, so a deadline already passed gives 0,
    // which only looks.
    return left <= 0 ? 0 : left > 1'000'000 ? 1'000'000 : int(left);
}

enum class Reading { Done, TimedOut, TooLong, Failed };

// Done means end of file, which comes once no process holds the write end any more. The error
// number is set only with Failed.
Reading ReadAnswer(int fd, Clock::time_point deadline, std::size_t most, std::string& answer, int& error) {
    char chunk[kReadChunk];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            error = errno;
            return Reading::Failed;
        }
        if (ready == 0) return Reading::TimedOut;
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            return Reading::Failed;
        }
        if (got == 0) return Reading::Done;
        // Checked before appending, so the answer never grows past the limit; exactly that many
        // bytes are still accepted.
        if (answer.size() + std::size_t(got) > most) return Reading::TooLong;
        answer.append(chunk, std::size_t(got));
    }
}

// The child's wait status; a child still running at the deadline is killed first.
int Reap(pid_t child, Clock::time_point deadline, bool& killed) {
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        // With WNOHANG, 0 means the child is still running, and the loop sleeps a step before it
        // asks again.
        if (done == child) return status;
        if (done < 0 && errno != EINTR) return 0;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(kReapStep);
    }
    killed = true;
    kill(child, SIGKILL);
    // SIGKILL cannot be caught, so this wait may block; it also collects the child, which would
    // otherwise stay behind as a zombie.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

std::string Seconds(std::chrono::milliseconds time) {
    char text[32];
    // %g drops trailing zeros: 30000 ms reads "30 s" and 1500 ms "1.5 s".
    std::snprintf(text, sizeof text, "%g s", double(time.count()) / 1000.0);
    return text;
}

std::string DescribeEnd(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "crashed (signal " + std::to_string(signal) + ", " + strsignal(signal) + ")";
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kChildThrew) return "failed: an exception escaped it";
    if (code == kChildCannotAnswer) return "could not send its answer";
    return "ended with status " + std::to_string(code) + " and no answer";
}

}  // namespace

ChildOutcome RunInChild(const std::function<std::string()>& work, const ChildLimits& limits) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return ChildOutcome{std::nullopt, std::string("could not start: ") + strerror(errno)};
    // Buffered output is written before the fork, so that the child does not start with a second
    // copy of it.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        // Kept at once, because the two closes may change errno.
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        return ChildOutcome{std::nullopt, std::string("could not start: ") + strerror(error)};
    }
    if (child == 0) {
        close(ends[0]);
        RunChild(ends[1], work, limits);
    }
    // While the parent held its own copy of the write end, reading would never reach end of file.
    close(ends[1]);
    const Clock::time_point deadline = Clock::now() + limits.time;
    std::string answer;
    int error = 0;
    const Reading reading = ReadAnswer(ends[0], deadline, limits.answerBytes, answer, error);
    close(ends[0]);
    bool killed = false;
    // After a whole answer the child has the rest of the time to exit. In the other cases the
    // deadline is now, so a child still running is killed after one look.
    const int status = Reap(child, reading == Reading::Done ? deadline : Clock::now(), killed);
    // The reading's result is told before the wait status: a child killed here for a late or
    // overlong answer would otherwise be described as crashed by signal 9.
    if (reading == Reading::TimedOut || (killed && reading == Reading::Done))
        return ChildOutcome{std::nullopt, "took longer than " + Seconds(limits.time) + " and was stopped"};
    if (reading == Reading::TooLong)
        return ChildOutcome{std::nullopt,
                            "answered more than " + std::to_string(limits.answerBytes) + " bytes and was stopped"};
    if (reading == Reading::Failed)
        return ChildOutcome{std::nullopt, std::string("could not be heard: ") + strerror(error)};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ChildOutcome{std::move(answer), {}};
    return ChildOutcome{std::nullopt, DescribeEnd(status)};
}

}  // namespace importer
