// The program runner: words reach the program as they are, its streams come back apart, its input
// is what it was given, and its folder, environment and ending are as asked.
#include "tests/support/process.h"

#include <signal.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {
namespace {

namespace fs = std::filesystem;

TEST(RunProgram, CatchesTheStatusAndEachStreamApart) {
    const Outcome run = RunProgram({.argv = {"sh", "-c", "printf out; printf err >&2; exit 3"}});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "out");
    EXPECT_EQ(run.err, "err");
}

TEST(RunProgram, PassesEveryWordAsItIsWithNoShell) {
    const Outcome run = RunProgram({.argv = {"printf", "%s|", "a b", "'q'", "$HOME", "*", "x;y", ""}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a b|'q'|$HOME|*|x;y||");
}

TEST(RunProgram, FeedsTheInputThenEndOfFile) {
    EXPECT_EQ(RunProgram({.argv = {"cat"}, .input = "one\ntwo\n"}).out, "one\ntwo\n");
    EXPECT_EQ(RunProgram({.argv = {"cat"}}).out, "");
    // More than any pipe holds, both ways.
    const std::string large(3 << 20, 'x');
    const Outcome run = RunProgram({.argv = {"sh", "-c", "cat; cat >&2 </dev/null"}, .input = large});
    EXPECT_EQ(run.out.size(), large.size());
    EXPECT_EQ(run.out, large);
}

TEST(RunProgram, RunsInTheFolderGiven) {
    const fs::path folder = fs::canonical(fs::temp_directory_path());
    EXPECT_EQ(RunProgram({.argv = {"pwd"}, .folder = folder}).out, folder.string() + "\n");
    EXPECT_EQ(RunProgram({.argv = {"pwd"}}).out, fs::current_path().string() + "\n");
}

TEST(RunProgram, SetsTheEnvironmentOverThisOne) {
    setenv("OSTROD_RUN_KEPT", "kept", 1);
    setenv("OSTROD_RUN_REPLACED", "old", 1);
    const Outcome run = RunProgram({.argv = {"sh", "-c",
                                             "printf '%s,%s,%s' \"$OSTROD_RUN_KEPT\" \"$OSTROD_RUN_REPLACED\" "
                                             "\"$OSTROD_RUN_NEW\""},
                                    .environment = {{"OSTROD_RUN_REPLACED", "new"}, {"OSTROD_RUN_NEW", "a b=c"}}});
    EXPECT_EQ(run.out, "kept,new,a b=c");
    EXPECT_STREQ(std::getenv("OSTROD_RUN_REPLACED"), "old") << "this process's own is left alone";
}

TEST(RunProgram, AnswersASignalAndAProgramThatCannotStartAsAShellDoes) {
    EXPECT_EQ(RunProgram({.argv = {"sh", "-c", "kill -TERM $$"}}).status, kSignalStatusBase + SIGTERM);
    const Outcome missing = RunProgram({.argv = {"/no/such/program", "x"}});
    EXPECT_EQ(missing.status, kNotStartedStatus);
    EXPECT_NE(missing.err.find("/no/such/program: cannot be started"), std::string::npos) << missing.err;
    EXPECT_EQ(RunProgram({.argv = {"pwd"}, .folder = "/no/such/folder"}).status, kNotStartedStatus);
}

// A server the program leaves running keeps the streams open; the run still ends with the program.
TEST(RunProgram, EndsWithTheProgramThoughWhatItLeftRunningHoldsTheStreams) {
    const Outcome run = RunProgram({.argv = {"sh", "-c", "sleep 600 & echo $!"}});
    const pid_t left = std::atoi(run.out.c_str());
    ASSERT_GT(left, 0) << run.out;
    kill(left, SIGTERM);
    EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace test_support
