#include "formats/import/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "base/problems/located_problem.h"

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
constexpr int kCallerGone = 122;
constexpr int kPipeBytes = 1 << 20;
constexpr std::uint64_t kAheadMark = std::uint64_t(1) << 63;  // no answer is that long
constexpr auto kReapStep = std::chrono::milliseconds(1);

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};

// The child's address space now: the first field of /proc/self/statm, in pages.
std::uint64_t AddressSpaceNow() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

void LimitAddressSpace(std::uint64_t more) {
    if (more == 0) return;
    const std::uint64_t now = AddressSpaceNow();
    if (now == 0 || now > RLIM_INFINITY - more) return;
    const rlimit limit{now + more, now + more};
    setrlimit(RLIMIT_AS, &limit);
}

void LimitProcessorTime(std::chrono::seconds most) {
    if (most.count() <= 0) return;
    // At the soft limit SIGXCPU ends the child, its default kept; the hard one is the system's own.
    const rlim_t soft = rlim_t(most.count());
    const rlimit limit{soft, soft + 1};
    setrlimit(RLIMIT_CPU, &limit);
}

void SetUpChild(const ChildLimits& limits, pid_t caller) {
    // Killed with the caller. A caller that ended before this was asked has left the child to
    // another parent: seen now, and the child goes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != caller) _exit(kCallerGone);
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
    LimitProcessorTime(limits.processorTime);
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += std::size_t(wrote);
    }
    return true;
}

// The answer goes framed: its length in eight bytes, then the bytes, so that the caller takes it
// into a buffer of the right size and knows it whole the moment the last byte is in. A note ahead
// of it goes as its size in eight bytes with the top bit set, then its bytes.
[[noreturn]] void RunChild(int fd, const std::function<void(ChildAnswerOut&)>& work, const ChildLimits& limits,
                           pid_t caller) {
    SetUpChild(limits, caller);
    ChildAnswerOut out(fd);
    try {
        work(out);
    } catch (...) {
        _exit(kChildThrew);
    }
    close(fd);  // the caller hears the end now, while the child's memory is still being given back
    _exit(0);
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : left > 1'000'000 ? 1'000'000 : int(left);
}

// Waits until fd can be read or the deadline passes; false on the deadline or an error (set).
bool WaitFor(int fd, Clock::time_point deadline, int& error) {
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready > 0) return true;
        if (ready < 0 && errno == EINTR) continue;
        error = ready < 0 ? errno : 0;
        return false;
    }
}

// The child's wait status; a child still running at the deadline is killed first. A descriptor
// for the process, where the system has them, wakes the wait the moment the child ends.
int Reap(pid_t child, Clock::time_point deadline, bool& killed) {
    int status = 0;
    const int process = int(syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) break;
        if (Clock::now() >= deadline) {
            killed = true;
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
        int ignored = 0;
        if (process < 0 || !WaitFor(process, deadline, ignored)) std::this_thread::sleep_for(kReapStep);
    }
    if (process >= 0) close(process);
    return status;
}

std::string Seconds(std::chrono::milliseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", double(time.count()) / 1000.0);
    return text;
}

std::string DescribeEnd(int status, const ChildLimits& limits) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU)
            return "used more than " + Seconds(limits.processorTime) + " of processor time and was stopped";
        return "crashed (signal " + std::to_string(signal) + ", " + strsignal(signal) + ")";
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kChildThrew) return "failed: an exception escaped it";
    if (code == kChildCannotAnswer) return "could not send its answer";
    return "ended with status " + std::to_string(code) + " and no answer";
}

}  // namespace

void ChildAnswerOut::Ahead(std::string_view note) {
    const std::uint64_t size = kAheadMark | note.size();
    if (!WriteAll(fd_, reinterpret_cast<const char*>(&size), sizeof size) || !WriteAll(fd_, note.data(), note.size()))
        _exit(kChildCannotAnswer);
}

void ChildAnswerOut::Begin(std::uint64_t length) {
    begun_ = true;
    if (!WriteAll(fd_, reinterpret_cast<const char*>(&length), sizeof length)) _exit(kChildCannotAnswer);
}

void ChildAnswerOut::Write(std::string_view bytes) {
    if (!WriteAll(fd_, bytes.data(), bytes.size())) _exit(kChildCannotAnswer);
}

void ChildAnswerIn::Stop(State state, int error) {
    state_ = state;
    error_ = error;
    throw Stopped{};
}

// Exactly that many bytes, or stopped.
void ChildAnswerIn::ReadWhole(char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        int error = 0;
        if (!WaitFor(fd_, deadline_, error)) Stop(error != 0 ? State::Failed : State::TimedOut, error);
        const ssize_t count = read(fd_, into + got, size - got);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) Stop(State::Failed, errno);
        if (count == 0) Stop(State::Ended);
        got += std::size_t(count);
    }
}

// False, the state set, when the length does not come whole or is more than `most`; the notes
// ahead of it go to `ahead` first. A note past the last one allowed reads as a length beyond any
// answer's.
bool ChildAnswerIn::ReadLength(std::size_t most, const std::function<void(std::string_view)>& ahead) {
    try {
        ReadWhole(reinterpret_cast<char*>(&length_), sizeof length_);
        for (std::size_t notes = 0; notes < kMaxAheadNotes && (length_ & kAheadMark); ++notes) {
            const std::uint64_t size = length_ & ~kAheadMark;
            if (size > kMaxAheadBytes) Stop(State::AheadTooLong);
            char note[kMaxAheadBytes];
            ReadWhole(note, std::size_t(size));
            if (ahead) ahead(std::string_view(note, std::size_t(size)));
            ReadWhole(reinterpret_cast<char*>(&length_), sizeof length_);
        }
        if (length_ > most) Stop(State::TooLong);
    } catch (const Stopped&) {
        return false;
    }
    return true;
}

std::size_t ChildAnswerIn::Read(char* into, std::size_t most) {
    const std::uint64_t left = length_ - got_;
    if (left == 0 || most == 0) return 0;
    for (;;) {
        int error = 0;
        if (!WaitFor(fd_, deadline_, error)) Stop(error != 0 ? State::Failed : State::TimedOut, error);
        const ssize_t count = read(fd_, into, std::size_t(std::min<std::uint64_t>(most, left)));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) Stop(State::Failed, errno);
        if (count == 0) Stop(State::Ended);
        got_ += std::uint64_t(count);
        if (got_ == length_) state_ = State::Whole;
        return std::size_t(count);
    }
}

void RunInChild(const std::function<void(ChildAnswerOut&)>& work, const std::function<void(ChildAnswerIn&)>& take,
                const ChildLimits& limits, const std::function<void(std::string_view)>& ahead) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw problems::ProblemError(std::string("could not start: ") + strerror(errno));
    fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);  // fewer turns for a large answer; the default will do
    std::fflush(nullptr);
    const pid_t caller = getpid();
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        throw problems::ProblemError(std::string("could not start: ") + strerror(error));
    }
    if (child == 0) {
        close(ends[0]);
        RunChild(ends[1], work, limits, caller);
    }
    close(ends[1]);
    const Clock::time_point deadline = Clock::now() + limits.time;
    ChildAnswerIn in(ends[0], deadline);
    // Once the caller has what it wanted of the answer, the child is reaped on a thread of its
    // own while the system takes its memory back, which for a large import takes a while.
    const auto reapLater = [&] {
        close(ends[0]);
        std::thread([child, deadline] {
            bool killed = false;
            Reap(child, deadline, killed);
        }).detach();
    };
    try {
        if (in.ReadLength(limits.answerBytes, ahead)) {
            take(in);
            reapLater();
            return;
        }
    } catch (const ChildAnswerIn::Stopped&) {
    } catch (...) {
        reapLater();
        throw;
    }
    close(ends[0]);
    using State = ChildAnswerIn::State;
    const bool heard = in.state_ == State::Ended;
    bool killed = false;
    const int status = Reap(child, heard ? deadline : Clock::now(), killed);
    if (in.state_ == State::TimedOut || (killed && heard))
        throw problems::ProblemError("took longer than " + Seconds(limits.time) + " and was stopped");
    if (in.state_ == State::AheadTooLong)
        throw problems::ProblemError("sent more than " + std::to_string(kMaxAheadBytes) +
                                     " bytes ahead of its answer and was stopped");
    if (in.state_ == State::TooLong)
        throw problems::ProblemError("answered more than " + std::to_string(limits.answerBytes) +
                                     " bytes and was stopped");
    if (in.state_ == State::Failed)
        throw problems::ProblemError(std::string("could not be heard: ") + strerror(in.error_));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        throw problems::ProblemError("ended before its answer was whole");
    throw problems::ProblemError(DescribeEnd(status, limits));
}

// The whole answer in one piece, read into a buffer of its length.
std::string RunInChild(const std::function<std::string()>& work, const ChildLimits& limits) {
    std::string answer;
    RunInChild(
        [&](ChildAnswerOut& out) {
            const std::string made = work();
            out.Begin(made.size());
            out.Write(made);
        },
        [&](ChildAnswerIn& in) {
            answer.resize(std::size_t(in.Length()));
            std::size_t got = 0;
            while (got < answer.size()) got += in.Read(answer.data() + got, answer.size() - got);
        },
        limits);
    return answer;
}

}  // namespace importer
