// Work in a child process: its answer comes back whole, and a crash, an abort, an exit, an
// exception, a hang, an answer too long, memory beyond the limit and processor time beyond its own
// each end the child alone, said in words; the child is set to die with its caller; it neither
// writes into the caller's output nor repeats what the caller had buffered.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/import/child_process.h"
#include "tests/formats/import/import_fixture.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace import_test {
namespace {

using importer::ChildAnswerIn;
using importer::ChildAnswerOut;
using importer::ChildLimits;
using namespace std::chrono_literals;

// What came back: the answer, or the words of what happened.
struct ChildOutcome {
    std::optional<std::string> answer;
    std::string failure;
};

ChildOutcome OutcomeOf(const std::function<std::string()>& work, const ChildLimits& limits) {
    try {
        return {importer::RunInChild(work, limits), {}};
    } catch (const problems::ProblemError& failure) {
        return {std::nullopt, failure.Problem().message};
    }
}

// The same for an answer taken as it comes: nothing, or the words of what happened.
std::optional<std::string> FailureOf(const std::function<void(ChildAnswerOut&)>& work,
                                     const std::function<void(ChildAnswerIn&)>& take, const ChildLimits& limits,
                                     const std::function<void(std::string_view)>& ahead = {}) {
    try {
        importer::RunInChild(work, take, limits, ahead);
        return std::nullopt;
    } catch (const problems::ProblemError& failure) {
        return failure.Problem().message;
    }
}

// Only a hang takes this long, however loaded the machine: a child meant to hang is given a short
// limit of its own, which is then the event its test waits for.
ChildLimits Generous() {
    ChildLimits limits;
    limits.time = 60s;
    return limits;
}
constexpr auto kHangLimit = 300ms;

// A case's limits: the generous ones, or for a child meant to hang, kHangLimit.
ChildLimits LimitsFor(bool hangs) {
    ChildLimits limits = Generous();
    if (hangs) limits.time = kHangLimit;
    return limits;
}

TEST(ChildProcess, TheAnswerComesBackWhole) {
    std::string big(5'000'000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7919 % 251);
    const ChildOutcome outcome = OutcomeOf([&] { return big; }, Generous());
    ASSERT_TRUE(outcome.answer.has_value()) << outcome.failure;
    EXPECT_TRUE(*outcome.answer == big);
    EXPECT_EQ(OutcomeOf([] { return std::string(); }, Generous()).answer, std::string());
}

struct Ending {
    const char* name;
    std::string (*work)();
    const char* failure;
    bool hangs = false;  // stopped at kHangLimit
};

void PrintTo(const Ending& c, std::ostream* out) { *out << c.name; }

class Endings : public ::testing::TestWithParam<Ending> {};

TEST_P(Endings, EndTheChildAloneAndSayWhatHappened) {
    ChildLimits limits = LimitsFor(GetParam().hangs);
    limits.answerBytes = 1000;
    const ChildOutcome outcome = OutcomeOf(GetParam().work, limits);
    EXPECT_FALSE(outcome.answer.has_value());
    EXPECT_EQ(outcome.failure, GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    ChildProcess, Endings,
    ::testing::Values(
        Ending{"segmentation fault",
               [] {
                   std::raise(SIGSEGV);
                   return std::string("after");
               },
               "crashed (signal 11, Segmentation fault)"},
        Ending{"abort", []() -> std::string { std::abort(); }, "crashed (signal 6, Aborted)"},
        Ending{"exit", []() -> std::string { _exit(3); }, "ended with status 3 and no answer"},
        Ending{"exit 0 before answering", []() -> std::string { _exit(0); }, "ended before its answer was whole"},
        Ending{"exception", []() -> std::string { throw std::runtime_error("no"); }, "failed: an exception escaped it"},
        Ending{"hang",
               []() -> std::string {
                   for (;;) std::this_thread::sleep_for(1s);
               },
               "took longer than 0.3 s and was stopped", true},
        Ending{"hang after closing its answer",
               []() -> std::string {
                   for (int fd = 3; fd < 1024; ++fd) close(fd);
                   for (;;) std::this_thread::sleep_for(1s);
               },
               "took longer than 0.3 s and was stopped", true},
        Ending{"answer too long", [] { return std::string(5000, 'x'); },
               "answered more than 1000 bytes and was stopped"}),
    NamedCase());

// The answer sent in pieces as the work makes them, and taken in pieces as they come.
TEST(ChildProcess, AnAnswerSentInPiecesIsTakenAsItComes) {
    constexpr std::size_t kPiece = 1'000'000;
    std::string taken;
    const std::optional<std::string> failure = FailureOf(
        [](ChildAnswerOut& out) {
            out.Begin(3 * kPiece);
            for (const char c : {'a', 'b', 'c'}) out.Write(std::string(kPiece, c));
        },
        [&](ChildAnswerIn& in) {
            EXPECT_EQ(in.Length(), 3 * kPiece);
            char buffer[4096];
            while (const std::size_t got = in.Read(buffer, sizeof buffer)) taken.append(buffer, got);
        },
        Generous());
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_TRUE(taken == std::string(kPiece, 'a') + std::string(kPiece, 'b') + std::string(kPiece, 'c'));
}

// A caller that has what it wants is done at once; the child, its writes refused, ends alone. A
// caller that waited for the child instead would wait for its limit, and say it stopped it.
TEST(ChildProcess, ACallerMayTakeLessThanTheWholeAnswer) {
    const std::optional<std::string> failure = FailureOf(
        [](ChildAnswerOut& out) {
            out.Begin(std::uint64_t(1) << 30);
            const std::string piece(1 << 20, 'x');
            for (;;) out.Write(piece);
        },
        [](ChildAnswerIn& in) {
            char buffer[10];
            EXPECT_GT(in.Read(buffer, sizeof buffer), 0u);
        },
        Generous());
    EXPECT_EQ(failure, std::nullopt);
}

// Notes sent ahead of the answer are heard before the answer is taken, up to their limits of
// size and number; past them, or followed by no answer, the child is stopped and said to be.
struct Ahead {
    const char* name;
    std::size_t size, notes;
    void (*then)();
    const char* failure;  // none: the answer is taken
};

void PrintTo(const Ahead& c, std::ostream* out) { *out << c.name; }

class Aheads : public ::testing::TestWithParam<Ahead> {};

std::string NoteOf(std::size_t size) {
    std::string note(size, '\0');
    for (std::size_t i = 0; i < note.size(); ++i) note[i] = char('a' + i % 26);
    return note;
}

TEST_P(Aheads, AreHeardBeforeTheAnswer) {
    std::vector<std::string> heard;
    const std::optional<std::string> failure = FailureOf(
        [](ChildAnswerOut& out) {
            for (std::size_t n = 0; n < GetParam().notes; ++n) out.Ahead(NoteOf(GetParam().size));
            GetParam().then();
            out.Begin(5);
            out.Write("bytes");
        },
        [&](ChildAnswerIn& in) {
            heard.push_back("answer of " + std::to_string(in.Length()));
            char buffer[16];
            while (in.Read(buffer, sizeof buffer) > 0) {}
        },
        Generous(), [&](std::string_view note) { heard.emplace_back(note); });
    std::vector<std::string> expected;
    if (GetParam().size <= importer::kMaxAheadBytes)
        expected.assign(std::min(GetParam().notes, importer::kMaxAheadNotes), NoteOf(GetParam().size));
    if (GetParam().failure == nullptr) {
        EXPECT_EQ(failure, std::nullopt);
        expected.push_back("answer of 5");
    } else {
        EXPECT_EQ(failure, GetParam().failure);
    }
    EXPECT_EQ(heard, expected);
}

INSTANTIATE_TEST_SUITE_P(ChildProcess, Aheads,
                         ::testing::Values(Ahead{"empty", 0, 1, [] {}, nullptr},
                                           Ahead{"at the limit of size", importer::kMaxAheadBytes, 1, [] {}, nullptr},
                                           Ahead{"past the limit of size", importer::kMaxAheadBytes + 1, 1, [] {},
                                                 "sent more than 64 bytes ahead of its answer and was stopped"},
                                           Ahead{"as many as there may be", 8, importer::kMaxAheadNotes, [] {},
                                                 nullptr},
                                           Ahead{"one more than there may be", 8, importer::kMaxAheadNotes + 1, [] {},
                                                 "answered more than 1073741824 bytes and was stopped"},
                                           Ahead{"and then a crash", 8, 1, [] { std::raise(SIGSEGV); },
                                                 "crashed (signal 11, Segmentation fault)"}),
                         NamedCase());

TEST(ChildProcess, WhatTheCallerThrowsWhileTakingTheAnswerComesOut) {
    const auto work = [](ChildAnswerOut& out) {
        out.Begin(5);
        out.Write("bytes");
    };
    EXPECT_THROW(importer::RunInChild(
                     work, [](ChildAnswerIn&) { throw std::runtime_error("no"); }, Generous()),
                 std::runtime_error);
    const auto noted = [](ChildAnswerOut& out) {
        out.Ahead("note");
        out.Begin(5);
        out.Write("bytes");
    };
    EXPECT_THROW(
        importer::RunInChild(
            noted, [](ChildAnswerIn&) {}, Generous(), [](std::string_view) { throw std::runtime_error("no"); }),
        std::runtime_error);
}

struct Midway {
    const char* name;
    void (*then)();
    const char* failure;
    bool hangs = false;  // stopped at kHangLimit
};

void PrintTo(const Midway& c, std::ostream* out) { *out << c.name; }

class Midways : public ::testing::TestWithParam<Midway> {};

// The child begins an answer of 1,000 bytes, sends 10 of them, and then goes wrong.
TEST_P(Midways, EndTheChildAloneAndSayWhatHappened) {
    const ChildLimits limits = LimitsFor(GetParam().hangs);
    std::size_t taken = 0;
    const std::optional<std::string> failure = FailureOf(
        [](ChildAnswerOut& out) {
            out.Begin(1000);
            out.Write(std::string(10, 'x'));
            GetParam().then();
        },
        [&](ChildAnswerIn& in) {
            char buffer[64];
            while (const std::size_t got = in.Read(buffer, sizeof buffer)) taken += got;
        },
        limits);
    EXPECT_EQ(failure, GetParam().failure);
    EXPECT_EQ(taken, 10u);
}

INSTANTIATE_TEST_SUITE_P(ChildProcess, Midways,
                         ::testing::Values(Midway{"segmentation fault", [] { std::raise(SIGSEGV); },
                                                  "crashed (signal 11, Segmentation fault)"},
                                           Midway{"exit 0", [] { _exit(0); }, "ended before its answer was whole"},
                                           Midway{"exception", [] { throw std::runtime_error("no"); },
                                                  "failed: an exception escaped it"},
                                           Midway{"hang",
                                                  [] {
                                                      for (;;) std::this_thread::sleep_for(1s);
                                                  },
                                                  "took longer than 0.3 s and was stopped", true}),
                         NamedCase());

TEST(ChildProcess, AnAnswerOfExactlyTheLimitComesBackAndOneByteMoreIsStopped) {
    ChildLimits limits = Generous();
    limits.answerBytes = 1000;
    EXPECT_EQ(OutcomeOf([] { return std::string(1000, 'x'); }, limits).answer, std::string(1000, 'x'));
    const ChildOutcome over = OutcomeOf([] { return std::string(1001, 'x'); }, limits);
    EXPECT_FALSE(over.answer.has_value());
    EXPECT_EQ(over.failure, "answered more than 1000 bytes and was stopped");
}

TEST(ChildProcess, TheChildCannotMapMoreThanItsAddressSpaceLimit) {
    ChildLimits limits = Generous();
    limits.addressSpace = std::uint64_t(256) << 20;
    const auto tryMap = [](std::size_t bytes) {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED) return std::string("refused");
        munmap(at, bytes);
        return std::string("mapped");
    };
    EXPECT_EQ(OutcomeOf([&] { return tryMap(std::size_t(1) << 30); }, limits).answer, "refused");
    EXPECT_EQ(OutcomeOf([&] { return tryMap(std::size_t(64) << 20); }, limits).answer, "mapped");
    limits.addressSpace = 0;
    EXPECT_EQ(OutcomeOf([&] { return tryMap(std::size_t(1) << 30); }, limits).answer, "mapped");
}

// The wall-clock limit is far off: only the processor time stops the work.
TEST(ChildProcess, WorkBeyondItsProcessorTimeIsStopped) {
    ChildLimits limits = Generous();
    limits.processorTime = 1s;
    const ChildOutcome outcome = OutcomeOf(
        []() -> std::string {
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        },
        limits);
    EXPECT_FALSE(outcome.answer.has_value());
    EXPECT_EQ(outcome.failure, "used more than 1 s of processor time and was stopped");
}

// The system kills it when the caller goes (the host program's tests kill the caller).
TEST(ChildProcess, TheChildIsSetToDieWithItsCaller) {
    const ChildOutcome outcome = OutcomeOf(
        [] {
            int signal = 0;
            prctl(PR_GET_PDEATHSIG, &signal);
            return std::to_string(signal);
        },
        Generous());
    EXPECT_EQ(outcome.answer, std::to_string(SIGKILL));
}

// The caller's standard output is a file for the test; what the caller had buffered is there
// once, and what the child printed is not.
TEST(ChildProcess, TheChildWritesNothingIntoTheCallersOutputAndRepeatsNothingOfIt) {
    const test_support::ScratchFolder folder("child-process");
    const std::string path = folder.Path("stdout");
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDOUT_FILENO);
    close(file);
    std::printf("buffered before;");
    const ChildOutcome outcome = OutcomeOf(
        [] {
            std::printf("from the child;");
            std::fflush(stdout);
            return std::string("ok");
        },
        Generous());
    std::printf("after");
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(outcome.answer, "ok");
    EXPECT_EQ(test_support::Slurp(path), "buffered before;after");
}

}  // namespace
}  // namespace import_test
