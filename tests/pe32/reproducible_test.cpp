// The module that ships, built twice from the same source in two checkouts of different names,
// each told a different time: the two files are the same bytes, so that anyone can build the
// shipped file again from its commit and compare. The same holds for the module clang builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/slurp.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::Outcome;
using test_support::RunProgram;

// What a checkout holds: the source tree without its builds, its dist folder or its history.
void CopySource(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name == "build" || name == "dist" || name == ".git") continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

// The module built as ./run dist builds it, in the checkout; "" when a step failed (said).
std::string BuiltModule(const fs::path& checkout, const std::string& epoch) {
    const std::map<std::string, std::string> environment{{"SOURCE_DATE_EPOCH", epoch}};
    const std::string folder = std::string("build/") + OSTROD_PRESET;
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{OSTROD_CMAKE, "--preset", OSTROD_PRESET},
          std::vector<std::string>{OSTROD_CMAKE, "--build", folder, "--target", "OstrodTree"}}) {
        const Outcome run = RunProgram({.argv = step, .folder = checkout, .environment = environment});
        if (run.status != 0) {
            ADD_FAILURE() << step[1] << " " << step[2] << " failed in " << checkout << ":\n" << run.out << run.err;
            return "";
        }
    }
    return test_support::Slurp(checkout / folder / "bin" / "OstrodTree.p");
}

TEST(ReproducibleModule, TwoCheckoutsBuildTheSameBytes) {
    // The GCC build's compiler, which the clang build takes its runtime from.
    if (RunProgram({.argv = {"i686-w64-mingw32-g++", "--version"}}).status != 0)
        GTEST_SKIP() << "i686-w64-mingw32-g++ is not installed (./run test installs it)";
    const test_support::ScratchFolder scratch("pe32-reproducible");
    const fs::path one = scratch.Root() / "one", other = scratch.Root() / "another-checkout";
    CopySource(OSTROD_SOURCE_DIR, one);
    CopySource(OSTROD_SOURCE_DIR, other);
    const std::string first = BuiltModule(one, "1");
    const std::string second = BuiltModule(other, "2000000000");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    std::size_t at = 0;
    while (at < first.size() && first[at] == second[at]) ++at;
    EXPECT_EQ(at, first.size()) << "the builds differ first at byte " << at;
}

}  // namespace
