// The import fuzzers' corpus, replayed: every model file and every answer in it keeps the rules
// the fuzzers check (tests/formats/import/fuzz_checks.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/formats/import/fuzz_checks.h"

namespace import_test {
namespace {

namespace fs = std::filesystem;
using Check = std::vector<std::string> (*)(const std::uint8_t*, std::size_t);

// Gives each file's bytes to the check and reports what it answers. ADD_FAILURE does not end the
// test, so one run shows the broken rules of all inputs, each under its file's name.
void Replay(const char* folder, Check check) {
    int inputs = 0;
    // Does not go down into subfolders; a missing folder throws, which fails the test.
    for (const auto& entry : fs::directory_iterator(fs::path(OSTROD_IMPORT_CORPUS) / folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // An empty file arrives with size 0 and still counts as an input.
        for (const std::string& problem : check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            ADD_FAILURE() << entry.path().filename().string() << ": " << problem;
        ++inputs;
    }
    // Without this, an empty folder would pass with nothing checked.
    EXPECT_GT(inputs, 0) << "the corpus folder " << folder << " is empty";
}

TEST(FuzzCorpus, ModelFilesOpenOrAreRefusedNamingTheFile) { Replay("model_file", CheckModelFile); }

TEST(FuzzCorpus, AnswersAreRefusedOrTakenAsTheOneFormOfTheirBytes) { Replay("answer", CheckAnswer); }

}  // namespace
}  // namespace import_test
