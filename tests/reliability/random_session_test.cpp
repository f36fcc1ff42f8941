// Random sessions from seeds: a generated mesh and generated input, the rules checked at every
// step. A failing seed is printed; OSTROD_SEED=N reruns that one seed alone. The fuzzer's corpus
// is replayed through the same sessions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/reliability/session.h"

namespace reliability {
namespace {

constexpr std::uint64_t kSampledSeeds = 400;
constexpr std::uint64_t kFullSeeds = 20000;
constexpr int kMaxSteps = 40;

TEST(RandomSessions, KeepTheRulesAtEveryStep) {
    long steps = 0;
    for (std::uint64_t seed : Seeds(kSampledSeeds, kFullSeeds)) {
        SeededChoices choices(seed);
        const SessionOutcome run = RunRandomSession(choices, kMaxSteps);
        steps += run.steps;
        if (run.problems.empty()) continue;
        std::string all;
        for (const std::string& problem : run.problems) all += problem + "\n";
        ADD_FAILURE() << "seed " << seed << " (rerun it alone with OSTROD_SEED=" << seed << "):\n" << all;
        break;
    }
    EXPECT_GT(steps, 0);
}

TEST(RandomSessions, SameSeedSameSession) {
    SeededChoices first(7);
    SeededChoices second(7);
    EXPECT_EQ(RunRandomSession(first, kMaxSteps).rows, RunRandomSession(second, kMaxSteps).rows);
}

TEST(RandomSessions, FuzzCorpusKeepsTheRules) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OSTROD_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ByteChoices choices(bytes.data(), bytes.size());
        const SessionOutcome run = RunRandomSession(choices, kMaxSteps);
        for (const std::string& problem : run.problems) ADD_FAILURE() << entry.path() << ": " << problem;
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace reliability
