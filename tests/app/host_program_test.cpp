// ostrod-host end to end, through the small test module: what it prints, what it writes, its
// exit status and its messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::Outcome;
using test_support::Slurp;
using Words = std::vector<std::string>;

namespace fs = std::filesystem;

// The layout and the number format matter as much as the content. Two tests below compare a
// written mesh with this text byte for byte, so it has to stay in exactly the form the host
// writes, down to "0.0" and the line breaks. The second polygon has no tags, which is why its row
// falls back to "Polygon 2".
constexpr const char* kMesh =
    "{\n  \"points\": [\n    [0.0, 0.0, 0.0],\n    [0.0, 1.0, 0.0],\n    [0.0, 2.0, 0.5]\n  ],\n"
    "  \"polygons\": [\n"
    "    {\"type\": \"BONE\", \"points\": [0, 1], \"tags\": {\"BONE\": \"Hip\"}},\n"
    "    {\"type\": \"FACE\", \"points\": [0, 1, 2]}\n  ]\n}\n";

// Rows of the test module: one per polygon, its name (or "Polygon N") and its type.
constexpr const char* kRows = "0\t0\tHip\tBONE\n0\t0\tPolygon 2\tFACE\n\n";

// Every test starts the host as a process of its own and judges it from outside, by exit status,
// the two streams and the files left in the test's folder. Scripted goes through Host, and Host
// through HostWords. A test that needs a shell or standard input around the host takes HostWords
// directly, so the command line stays the same in all of them.
class HostProgram : public test_support::TestFolder {
protected:
    HostProgram() : TestFolder("app") {}
    // The base set-up comes first because Write puts the mesh into the folder that the base class
    // provides.
    void SetUp() override {
        TestFolder::SetUp();
        mesh_ = Write("mesh.json", kMesh);
    }

    // The program is the first word, so the result can serve as an argv as it is or be appended to
    // a shell command. The module comes before the caller's arguments, even when these are only
    // --help.
    static Words HostWords(const Words& arguments, const std::string& module) {
        Words words{OSTROD_HOST, "--module", module};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return words;
    }
    Outcome Host(const Words& arguments, const std::string& module = TEST_MODULE_GOOD) {
        return test_support::RunProgram({.argv = HostWords(arguments, module)});
    }
    // The script is written under the fixed name "script", and the tests look for that path in
    // front of the line number in messages. Options go after the mesh and the script.
    Outcome Scripted(const std::string& script, const Words& options = {},
                     const std::string& module = TEST_MODULE_GOOD) {
        Words arguments{mesh_, "--script", Write("script", script)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return Host(arguments, module);
    }

    // Path of this test's copy of kMesh, empty until SetUp has run.
    std::string mesh_;
};

// The listing comes before both clicks, so it must still show the untouched rows. The click then
// tags polygon 1 as "clicked" and the double-click adds the fourth point. The comment behind
// "rows" checks that the script reader skips text after a number sign.
TEST_F(HostProgram, PrintsRowsAndWritesTheChangedMesh) {
    const Outcome run =
        Scripted("rows  # the polygons\nclick 1\ndouble-click \"Hip\" 0\n", {"--out", Path("out.json")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kRows);
    // The whole file is compared, which also proves that the points and the polygon that nobody
    // touched came through unchanged.
    EXPECT_EQ(Slurp(Path("out.json")),
              "{\n  \"points\": [\n    [0.0, 0.0, 0.0],\n    [0.0, 1.0, 0.0],\n    [0.0, 2.0, 0.5],\n"
              "    [1.5, -2.25, 3.0]\n  ],\n  \"polygons\": [\n"
              "    {\"type\": \"BONE\", \"points\": [0, 1], \"tags\": {\"BONE\": \"Hip\"}},\n"
              "    {\"type\": \"FACE\", \"points\": [0, 1, 2], \"tags\": {\"BONE\": \"clicked\"}}\n  ]\n}\n");
}

// /dev/stdout when standard output is a pipe (ostrod-host ... --log /dev/stdout | cat): each
// output gets there what it writes into a file.
TEST_F(HostProgram, AnOutputNamedDevStdoutIntoAPipeIsWrittenThere) {
    // The script has no "rows" on purpose: nothing else is printed, so standard output holds the
    // requested output alone and can be compared with the file.
    const std::string script = Write("script", "click 1\n");
    for (const char* option : {"--out", "--svg", "--log"}) {
        SCOPED_TRACE(option);
        // The run into a plain file is the reference. The same file name serves all three options,
        // so it must be read before the next round replaces it.
        const Outcome toFile = Host({mesh_, "--script", script, option, Path("file")});
        ASSERT_EQ(toFile.status, 0) << toFile.err;
        // Bash gives the first word after the command text to $0 and the others to $@, so the host
        // and its arguments pass through without being quoted again. With pipefail a failing host
        // decides the status; without it the status would be that of cat, and a failure would go
        // unseen.
        Words piped{"bash", "-c", "set -o pipefail; \"$0\" \"$@\" | cat"};
        const Words host = HostWords({mesh_, "--script", script, option, "/dev/stdout"}, TEST_MODULE_GOOD);
        piped.insert(piped.end(), host.begin(), host.end());
        const Outcome run = test_support::RunProgram({.argv = piped});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Slurp(Path("file")));
    }
}

// Standard output a file, named again as an output (ostrod-host ... --log /dev/stdout > file): the
// output goes into that file through standard output, in order with what the script prints; put
// in place of the file, it would take the printed rows away with it. The same for standard error.
TEST_F(HostProgram, AnOutputThatIsTheFileAStandardStreamWritesIsWrittenThroughItInTheOrderWritten) {
    const std::string script = Write("script", "rows\nclick 1\nrows\n");
    // With the log in a file of its own, the rows and the log arrive separately. They are the
    // pieces from which the expected mixture is put together.
    const Outcome alone = Host({mesh_, "--script", script, "--log", Path("log")});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::string log = Slurp(Path("log"));
    // The first rows are printed before the click's host calls, the second before the edit ends.
    const std::size_t click = log.find("setPolygonTag "), end = log.find("endEdit ");
    // A listing ends with an empty line, so the second one starts two characters after the first
    // "\n\n". With the 33 characters of kRows, the match is at 31 and the second listing at 33.
    const std::size_t between = alone.out.find("\n\n") + 2;
    // The positions must be real before they are used to cut the texts, since substr throws when
    // its start lies past the end. The last condition also demands that a second listing exists.
    ASSERT_TRUE(click != std::string::npos && end != std::string::npos && between < alone.out.size()) << log;
    // Five pieces in turn: the log up to the tag change, the first rows, the log up to the end of
    // the edit, the second rows, the rest of the log.
    const std::string inOrder = log.substr(0, click) + alone.out.substr(0, between) + log.substr(click, end - click) +
                                alone.out.substr(between) + log.substr(end);

    const Outcome toOut = Host({mesh_, "--script", script, "--log", "/dev/stdout"});
    EXPECT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_EQ(toOut.out, inOrder);
    // Sent to standard error, the log must leave standard output with the rows alone.
    const Outcome toErr = Host({mesh_, "--script", script, "--log", "/dev/stderr"});
    EXPECT_EQ(toErr.status, 0) << toErr.err;
    EXPECT_EQ(toErr.out, alone.out);
    EXPECT_EQ(toErr.err, log + alone.err) << "the log, then the note that the changes went nowhere";

    // The mesh and the picture are written at the end, after every row.
    for (const char* option : {"--out", "--svg"}) {
        // Here no cutting is needed: the expected text is simply all the rows followed by the
        // file.
        SCOPED_TRACE(option);
        const Outcome toFile = Host({mesh_, "--script", script, option, Path("file")});
        ASSERT_EQ(toFile.status, 0) << toFile.err;
        const Outcome run = Host({mesh_, "--script", script, option, "/dev/stdout"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, toFile.out + Slurp(Path("file")));
    }
}

TEST_F(HostProgram, ScriptFromStandardInput) {
    // RunProgram is called directly because Host passes no input to the program.
    const Outcome run =
        test_support::RunProgram({.argv = HostWords({mesh_, "--script", "-"}, TEST_MODULE_GOOD), .input = "rows\n"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kRows);
}

TEST_F(HostProgram, ASyntaxErrorStopsBeforeTheModuleRuns) {
    const Outcome run = Scripted("rows\n\nfrobnicate 3\n", {"--log", Path("log"), "--out", Path("out.json")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(Path("script") + ":3: "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(Path("log"))) << "the module was never run";
    EXPECT_FALSE(fs::exists(Path("out.json")));
}

TEST_F(HostProgram, ACommandThatCannotApplyFailsTheRunAndWritesNothing) {
    // "click 7" is well formed, but the mesh has only rows 0 and 1, so it fails while the script
    // is being played. By then "click 1" has already changed the mesh, and still no file may
    // appear.
    const Outcome run = Scripted("rows\nclick 1\nclick 7\n", {"--out", Path("out.json")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(Path("script") + ":3: "), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Path("out.json")));
}

TEST_F(HostProgram, RefusedEditLeavesTheScriptOverAndTheMeshAlone) {
    // Refusing the first edit is no error of the run: the status stays 0 and the mesh is written
    // as it was read. Neither command was played, hence 2 left over.
    const Outcome run =
        Scripted("rows\nclick 0\n", {"--refuse-edit", "1", "--log", Path("log"), "--out", Path("out.json")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("2 script command(s) left over"), std::string::npos) << run.err;
    // The log is compared whole, so the refused call must also be the last one logged.
    EXPECT_EQ(Slurp(Path("log")), "beginEdit 0 0 0 -> null\n");
    EXPECT_EQ(Slurp(Path("out.json")), kMesh);
}

TEST_F(HostProgram, LogsEveryHostCall) {
    const Outcome run = Scripted("click 0\n", {"--log", Path("log")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string log = Slurp(Path("log"));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. It
    // stops before the argument that follows "#1", which is left open; the next check takes up the
    // line after it.
    EXPECT_EQ(log.rfind("beginEdit 0 0 0 -> #1\nscanPolygons #1 1\nscanPolygons #1 1\ngetPolygonTag #1 ", 0), 0u)
        << log;
    EXPECT_NE(log.find(" BONE \"clicked\"\nendEdit #1 0 0\n"), std::string::npos) << log;
}

TEST_F(HostProgram, AToolkitFailureIsRetriedOnlyWhenAsked) {
    // Both runs fail the same toolkit call, so --retry is the only difference between no window
    // and the full listing.
    const Outcome failed = Scripted("rows\n", {"--fail-toolkit", "2"});
    EXPECT_EQ(failed.status, 0) << failed.err;
    EXPECT_EQ(failed.out, "") << "no window was made";
    EXPECT_NE(failed.err.find("left over"), std::string::npos);

    const Outcome retried = Scripted("rows\n", {"--fail-toolkit", "2", "--retry"});
    EXPECT_EQ(retried.status, 0) << retried.err;
    EXPECT_EQ(retried.out, kRows);
}

TEST_F(HostProgram, WhatTheCommandLeavesBehindFailsTheRun) {
    // Status 1 sets this apart from the 2 given for bad input. The three messages are expected
    // from a single run, so the check must not stop at the first thing it finds.
    const Outcome run = Scripted("rows\n", {"--out", Path("out.json")}, TEST_MODULE_LEAKS);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("toolkit block(s) still allocated"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("a window still exists"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("edit #1 is still open"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Path("out.json")));
}

// Each case names its arguments, the module and a part of the message. The two unknown options
// belong together: "--otu" is close enough to "--out" for a suggestion, while the message for
// "--frobnicate" is matched with its line end, so nothing may follow it.
TEST_F(HostProgram, BadInputIsExitTwoWithFileAndLine) {
    const struct {
        const char* name;
        Words arguments;
        std::string module;
        std::string message;
    } cases[] = {
        {"mesh",
         {Write("bad.json", "{\"points\": [\n[0, 0]], \"polygons\": []}")},
         TEST_MODULE_GOOD,
         Path("bad.json") + ":2: "},
        {"missing mesh", {Path("none.json")}, TEST_MODULE_GOOD, Path("none.json") + ": no such file"},
        {"module", {mesh_}, TEST_MODULE_BAD_SYNC, "sync number"},
        {"option", {mesh_, "--refuse-edit", "one"}, TEST_MODULE_GOOD, "--refuse-edit"},
        {"call number 0", {mesh_, "--null-polygon", "0"}, TEST_MODULE_GOOD, "--null-polygon"},
        {"call number list", {mesh_, "--fail-create-point", "2,x"}, TEST_MODULE_GOOD, "--fail-create-point"},
        {"no mesh", {}, TEST_MODULE_GOOD, "MESH"},
        {"out folder",
         {mesh_, "--out", Path("no/such/folder.json")},
         TEST_MODULE_GOOD,
         Path("no/such/folder.json") + ": its folder " + Path("no/such") + " does not exist"},
        {"misspelled option",
         {mesh_, "--otu", "x.json"},
         TEST_MODULE_GOOD,
         "unknown option --otu; did you mean --out?"},
        {"unknown option", {mesh_, "--frobnicate"}, TEST_MODULE_GOOD, "unknown option --frobnicate\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Host(c.arguments, c.module);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(HostProgram, HelpNamesTheProgramAndTheArgumentsForms) {
    const Outcome run = Host({"--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The usage line must start right after the first line break, which makes it the second line
    // of the help.
    EXPECT_EQ(run.out.find("Usage: ostrod-host [OPTIONS] MESH\n"), run.out.find('\n') + 1) << run.out;
    for (const char* form : {"--module PATH ", "--script FILE ", "--out FILE ", "--refuse-edit N[,M...]",
                             "--null-polygon N[,M...]", "--fail-toolkit K ", "--log FILE ", "--svg FILE "})
        EXPECT_NE(run.out.find(form), std::string::npos) << form << "\n" << run.out;
    EXPECT_EQ(run.out.find("TEXT"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(" in ["), std::string::npos) << run.out;
    // What a user runs with first; the fault options under a heading of their own after them.
    const std::size_t testing = run.out.find("\nTesting the plug-in:\n");
    // This has to stop the test: with the heading missing, the position would be npos, and every
    // option found would count as standing before it.
    ASSERT_NE(testing, std::string::npos) << run.out;
    for (const char* user : {"--module", "--script", "--out", "--svg", "--log"})
        EXPECT_LT(run.out.find(user), testing) << user;
    for (const char* fault : {"--refuse-edit", "--null-polygon", "--fail-create-point", "--fail-toolkit", "--retry"})
        EXPECT_GT(run.out.find(fault), testing) << fault;
    EXPECT_NE(run.out.find("mesh JSON or a model file assimp reads"), std::string::npos) << run.out;
}

TEST_F(HostProgram, WithoutAScriptTheWindowClosesAtOnce) {
    const Outcome run = Host({mesh_, "--out", Path("out.json")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The mesh is read and written again without a change, and must come out byte for byte the
    // same.
    EXPECT_EQ(Slurp(Path("out.json")), kMesh);
}

}  // namespace
