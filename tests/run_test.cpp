// ./run host, ./run host-win32 and ./run demo started from another folder: every path the user
// gives is that folder's. The script runs from a copy of the repository whose build folders are
// the ones already built and whose cmake does nothing, so that the test builds nothing itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/shell_word.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::Outcome;
using test_support::ShellWord;
using test_support::Slurp;
using Words = std::vector<std::string>;

namespace fs = std::filesystem;

// Two bones with no point in common, so dragging Loose onto Root has to give a polygon other
// points; ExpectPathsAreTheCallers looks for that call in the log.
constexpr const char* kMesh = R"({
  "points": [[0, 0, 0], [0, 1, 0], [2, 0, 0], [2, 1, 0]],
  "polygons": [
    {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Root"}},
    {"type": "BONE", "points": [2, 3], "tags": {"BONE": "Loose"}}
  ]
}
)";
constexpr const char* kScript = "drag \"Loose\" onto \"Root\"\nrows\n";
constexpr const char* kRows = "0\t1\tRoot\t--\n1\t1\tLoose\t--\n\n";

class RunFromAnotherFolder : public test_support::TestFolder {
protected:
    RunFromAnotherFolder() : TestFolder("run-elsewhere") {}
    void SetUp() override {
        TestFolder::SetUp();
        fs::create_directories(Repo() / "build");
        fs::create_directories(Tools());
        fs::create_directories(Caller());
        fs::copy_file(fs::path(OSTROD_SOURCE_DIR) / "run", Repo() / "run");
        fs::copy_file(fs::path(OSTROD_SOURCE_DIR) / "CMakePresets.json", Repo() / "CMakePresets.json");
        fs::copy(fs::path(OSTROD_SOURCE_DIR) / "cmake", Repo() / "cmake");
        fs::create_directory_symlink(fs::path(OSTROD_SOURCE_DIR) / "examples", Repo() / "examples");
        // The user's build and the win32 one are the folders this test was built beside.
        Prebuilt("release", fs::path(OSTROD_HOST).parent_path());
        Prebuilt("win32", fs::path(OSTROD_WIN32_DIR) / "bin");
        fs::create_directory_symlink(OSTROD_WINEPREFIX, Repo() / "build" / "wineprefix");
        std::ofstream(Tools() / "cmake") << "#!/bin/sh\necho \"$*\" >>" << ShellWord(CmakeCalls().string()) << "\n";
        fs::permissions(Tools() / "cmake", fs::perms::owner_all);
        std::ofstream(Caller() / "mesh.json", std::ios::binary) << kMesh;
        std::ofstream(Caller() / "session.script", std::ios::binary) << kScript;
    }

    fs::path Repo() const { return folder_ / "repo"; }
    fs::path Tools() const { return folder_ / "tools"; }
    fs::path Caller() const { return folder_ / "work"; }
    fs::path CmakeCalls() const { return Tools() / "cmake-calls"; }

    // An empty file of that name.
    static void Touch(const fs::path& file) { std::ofstream made(file); }

    void Prebuilt(const char* preset, const fs::path& bin) {
        fs::create_directories(Repo() / "build" / preset);
        Touch(Repo() / "build" / preset / "build.ninja");
        Touch(Repo() / "build" / preset / "CMakeCache.txt");
        fs::create_directory_symlink(bin, Repo() / "build" / preset / "bin");
    }

    // ./run of the copy, from the caller's folder, with the cmake that only notes its arguments
    // first on PATH.
    Outcome Run(const Words& arguments) {
        Words argv{(Repo() / "run").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // getenv answers null when PATH is unset, which must not be added to a string. The rest of
        // PATH stays behind the tools folder, so only cmake is replaced.
        const char* path = std::getenv("PATH");
        return test_support::RunProgram(
            {.argv = argv, .folder = Caller(), .environment = {{"PATH", Tools().string() + ":" + (path ? path : "")}}});
    }

    // Every path relative: the mesh, the script, the module, and what is written.
    void ExpectPathsAreTheCallers(const char* command, const fs::path& module) {
        // copy_file throws if the target exists, so a second call in the same test needs module.p
        // removed first.
        fs::copy_file(module, Caller() / "module.p");
        const Outcome run = Run({command, "mesh.json", "--script", "session.script", "--module", "module.p", "--out",
                                 "out.json", "--log", "calls.log", "--svg", "skeleton.svg"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, kRows);
        for (const char* written : {"out.json", "calls.log", "skeleton.svg"})
            EXPECT_TRUE(fs::exists(Caller() / written)) << written << " is not in the caller's folder\n" << run.err;
        EXPECT_NE(Slurp(Caller() / "calls.log").find("setPolygonPoints"), std::string::npos);
        // A relative --out resolved against the script's own folder would have landed here.
        EXPECT_FALSE(fs::exists(Repo() / "out.json"));
    }
};

TEST_F(RunFromAnotherFolder, HostResolvesEveryPathThere) {
    ExpectPathsAreTheCallers("host", fs::path(OSTROD_HOST).parent_path() / "OstrodTree.p");
}

TEST_F(RunFromAnotherFolder, HostUnderWineResolvesEveryPathThereAndWritesTheSame) {
    // ./run test makes both before the tests run.
    if (!fs::exists(fs::path(OSTROD_WIN32_DIR) / "bin" / "ostrod-host.exe")) GTEST_SKIP() << "no win32 build";
    // Wine keeps its registry in this file, so its presence tells a prefix that has been set up
    // from an empty or absent one.
    if (!fs::exists(fs::path(OSTROD_WINEPREFIX) / "system.reg")) GTEST_SKIP() << "no wine prefix";
    ExpectPathsAreTheCallers("host-win32", fs::path(OSTROD_WIN32_DIR) / "bin" / "OstrodTree.p");
    // Read now, because the native run below writes to the same out.json.
    const std::string underWine = Slurp(Caller() / "out.json");
    fs::remove(Caller() / "module.p");
    ExpectPathsAreTheCallers("host", fs::path(OSTROD_HOST).parent_path() / "OstrodTree.p");
    EXPECT_EQ(Slurp(Caller() / "out.json"), underWine);
}

TEST_F(RunFromAnotherFolder, DemoWritesItsResultThere) {
    const Outcome run = Run({"demo", "--out", "result.json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(Caller() / "result.json")) << run.err;
    // The message repeats the path as the user gave it, still relative.
    EXPECT_NE(run.err.find("the result is in result.json"), std::string::npos) << run.err;
}

TEST_F(RunFromAnotherFolder, DemoNeverWritesOverTheExample) {
    const Outcome run = Run({"demo", "--out", (Repo() / "examples" / "humanoid.json").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("must not be the example"), std::string::npos) << run.err;
}

// A preset's variables and a toolchain's settings reach an existing build only through a
// configure: a build is configured afresh once after either changed, and not again until the next
// change.
TEST_F(RunFromAnotherFolder, AChangedPresetOrToolchainConfiguresTheBuildAgainOnce) {
    const auto configures = [&] {
        int count = 0;
        std::istringstream calls(fs::exists(CmakeCalls()) ? Slurp(CmakeCalls()) : "");
        for (std::string call; std::getline(calls, call);) count += call == "--preset release --fresh";
        return count;
    };
    ASSERT_EQ(Run({"host", "--help"}).status, 0);
    EXPECT_EQ(configures(), 1) << "a build made before what it was configured from was kept";
    ASSERT_EQ(Run({"host", "--help"}).status, 0);
    EXPECT_EQ(configures(), 1) << "configured again with nothing changed";
    for (const char* changed : {"CMakePresets.json", "cmake/win32-i686.cmake"}) {
        SCOPED_TRACE(changed);
        const int before = configures();
        std::ofstream(Repo() / changed, std::ios::app) << "\n";
        const Outcome run = Run({"host", "--help"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(configures(), before + 1) << Slurp(CmakeCalls());
        ASSERT_EQ(Run({"host", "--help"}).status, 0);
        EXPECT_EQ(configures(), before + 1) << "configured again with nothing changed since";
    }
}

// The layout check names the files that are not laid out, leaves them as they are and fails;
// ./run format lays them out, and the check then passes. New files count as tracked ones do.
TEST_F(RunFromAnotherFolder, FormatCheckNamesTheFilesNotLaidOutAndChangesNothing) {
    fs::copy_file(fs::path(OSTROD_SOURCE_DIR) / ".clang-format", Repo() / ".clang-format");
    ASSERT_EQ(test_support::RunProgram({.argv = {"git", "init", "-q"}, .folder = Repo()}).status, 0);
    const std::string messy = "int  twice=2;\n";
    std::ofstream(Repo() / "laid_out.cpp") << "int once = 1;\n";
    std::ofstream(Repo() / "messy.h") << messy;

    const Outcome check = Run({"format", "--check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.err.find("format: messy.h is not laid out"), std::string::npos) << check.err;
    EXPECT_EQ(check.err.find("laid_out.cpp"), std::string::npos) << check.err;
    EXPECT_EQ(Slurp(Repo() / "messy.h"), messy);

    const Outcome format = Run({"format"});
    EXPECT_EQ(format.status, 0) << format.err;
    EXPECT_EQ(Slurp(Repo() / "messy.h"), "int twice = 2;\n");
    const Outcome again = Run({"format", "--check"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("format: all 2 files laid out"), std::string::npos) << again.err;
}

TEST_F(RunFromAnotherFolder, AnUnknownCommandIsNamedBeforeTheUsage) {
    const Outcome run = Run({"dmeo"});
    EXPECT_EQ(run.status, 2);
    // rfind from position 0 can match only at the start, so this checks that the error output
    // begins with the unknown name, followed directly by the usage.
    EXPECT_EQ(run.err.rfind("./run: unknown command \"dmeo\"\nusage: ./run COMMAND", 0), 0u) << run.err;
}

}  // namespace
