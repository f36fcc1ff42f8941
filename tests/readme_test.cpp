// tests/README.md against the tree: every source is tested in the file of its name or where the
// README's table says, and the table names only sources and tests that are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/slurp.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = OSTROD_SOURCE_DIR;
// The folders of the system's own sources; tests/ and bench/ test and time them.
const char* const kSourceFolders[] = {"app", "base", "formats", "plugin", "reference", "standins"};

// The files a row of the table names in backquotes: the sources in its first cell, the tests in
// the rest.
struct Table {
    std::set<std::string> sources, tests;
};

Table ReadTable() {
    Table table;
    std::istringstream lines(test_support::Slurp(kSource / "tests" / "README.md"));
    const std::regex quoted("`([^`]+\\.cpp)`");
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("| `")) continue;
        const std::size_t split = line.find(" | ");
        const std::string first = line.substr(0, split), rest = line.substr(split);
        for (std::sregex_iterator at(first.begin(), first.end(), quoted), end; at != end; ++at)
            table.sources.insert((*at)[1]);
        for (std::sregex_iterator at(rest.begin(), rest.end(), quoted), end; at != end; ++at)
            table.tests.insert((*at)[1]);
    }
    return table;
}

fs::path NamedTest(const fs::path& source) {
    return kSource / "tests" / source.parent_path() / (source.stem().string() + "_test.cpp");
}

TEST(TestsReadme, EverySourceIsTestedByItsNameOrWhereTheTableSays) {
    const Table table = ReadTable();
    ASSERT_FALSE(table.sources.empty()) << "no table in tests/README.md";
    for (const char* folder : kSourceFolders) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSource / folder)) {
            if (entry.path().extension() != ".cpp") continue;
            const fs::path source = fs::relative(entry.path(), kSource);
            EXPECT_TRUE(fs::exists(NamedTest(source)) || table.sources.count(source.generic_string()))
                << source << " has no " << fs::relative(NamedTest(source), kSource) << " and no row in tests/README.md";
        }
    }
}

TEST(TestsReadme, TheTableNamesOnlyFilesThatAreThere) {
    const Table table = ReadTable();
    for (const std::string& source : table.sources) {
        EXPECT_TRUE(fs::exists(kSource / source)) << "tests/README.md names " << source << ", which is gone";
        EXPECT_FALSE(fs::exists(NamedTest(source))) << source << " has a test of its name: its row can go";
    }
    for (const std::string& test : table.tests)
        EXPECT_TRUE(fs::exists(kSource / "tests" / test))
            << "tests/README.md names tests/" << test << ", which is gone";
}

}  // namespace
