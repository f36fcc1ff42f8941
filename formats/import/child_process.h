// Running a piece of work in a child process of its own, its answer coming back over a pipe, so
// that a crash, a hang or runaway memory inside the work ends only the child. The answer's length
// comes first, then its bytes as the work makes them, and the caller may take them as they come,
// on its own processor, while the child is still making the rest.
//
// The child starts as a copy of the caller (fork, no exec): the work is any function of this
// program. Its standard input is empty and its standard output is thrown away, so it can neither
// take the caller's input nor write into the caller's output; it ends with _exit, so the
// caller's buffered output and exit handlers run once, in the caller. Fault handlers installed by
// sanitizers or a fuzzer are put back to the system's defaults in the child: a fault there is the
// child's death, reported by the caller, not a report of the caller's own. Once the answer is
// whole the caller has it: the child is reaped by a thread of its own, and killed if it has not
// ended by the time limit.
//
// The child never outlives the caller: the system kills it when the thread that started it ends
// (the caller's killed, by any signal, or done), and a caller that was gone before the child could
// ask for that is seen at once. Its processor time is limited too, a little beyond the time limit:
// a backstop that holds even when nobody is left to keep the time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace importer {

struct ChildLimits {
    std::chrono::milliseconds time{30'000};
    std::chrono::seconds processorTime{35};  // 0 sets no limit
    // Address space the child may take on beyond what it has when it starts; 0 sets no limit.
    std::uint64_t addressSpace = std::uint64_t(4) << 30;
    std::size_t answerBytes = std::size_t(1) << 30;
};

// What the work answered, when the child ended normally. Otherwise throws problems::ProblemError,
// placed in no file, saying what happened ("crashed (signal 11, ...)").
std::string RunInChild(const std::function<std::string()>& work, const ChildLimits& limits);

// At most this many notes go ahead of an answer, each of at most this many bytes
// (ChildAnswerOut::Ahead).
constexpr std::size_t kMaxAheadNotes = 2;
constexpr std::size_t kMaxAheadBytes = 64;

// The child's end of the answer: its length, once, then its bytes in order. A child whose caller
// stopped listening ends at the write that finds it out.
class ChildAnswerOut {
public:
    explicit ChildAnswerOut(int fd) : fd_(fd) {}
    // Before Begin, at most kMaxAheadNotes times: a note of at most kMaxAheadBytes that the caller
    // takes at once, ahead of the answer, to make ready for it (the room it will fill) while the
    // work goes on.
    void Ahead(std::string_view note);
    void Begin(std::uint64_t length);
    void Write(std::string_view bytes);
    bool Begun() const { return begun_; }

private:
    int fd_;
    bool begun_ = false;
};

// The caller's end: the answer's bytes as they come, within the time limit. A child that ends or
// goes silent before its answer is whole stops the reading: RunInChild says what happened.
class ChildAnswerIn {
public:
    std::uint64_t Length() const { return length_; }
    // Some of the next bytes, at most `most` of them, into `into`: how many, 0 once the answer is
    // whole, and otherwise waits for at least one.
    std::size_t Read(char* into, std::size_t most);

private:
    friend void RunInChild(const std::function<void(ChildAnswerOut&)>& work,
                           const std::function<void(ChildAnswerIn&)>& take, const ChildLimits& limits,
                           const std::function<void(std::string_view)>& ahead);
    ChildAnswerIn(int fd, std::chrono::steady_clock::time_point deadline) : fd_(fd), deadline_(deadline) {}
    enum class State { Reading, Whole, Ended, TimedOut, TooLong, AheadTooLong, Failed };
    struct Stopped {};
    void ReadWhole(char* into, std::size_t size);
    bool ReadLength(std::size_t most, const std::function<void(std::string_view)>& ahead);
    [[noreturn]] void Stop(State state, int error = 0);

    int fd_;
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t length_ = 0;
    std::uint64_t got_ = 0;
    State state_ = State::Reading;
    int error_ = 0;
};

// The work writes its answer into the child's end and `take` reads it, here, as it comes; each note
// the work sends ahead of it is handed to `ahead` (when given) the moment it comes. Returns when
// the answer came and `take` returned (having read all of it, or as much as it wanted); otherwise
// throws problems::ProblemError, placed in no file, saying what happened to the child, in the same
// words as the other RunInChild. What `take` or `ahead` itself throws passes on as it is.
void RunInChild(const std::function<void(ChildAnswerOut&)>& work, const std::function<void(ChildAnswerIn&)>& take,
                const ChildLimits& limits, const std::function<void(std::string_view)>& ahead = {});

}  // namespace importer
