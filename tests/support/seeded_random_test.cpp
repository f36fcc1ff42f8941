// The seeded sequence: fixed by its seed, so that a seed printed by a failing test replays the
// same case anywhere, and its ranges hold what they say.
#include "tests/support/seeded_random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace test_support {
namespace {

// splitmix64's numbers for seed 1, worked out apart from this code: a change of the generator
// changes every seeded test's cases and makes the seeds printed before it replay nothing.
TEST(SeededRandom, GivesTheSameNumbersForASeedEverywhere) {
    SeededRandom random(1);
    const std::vector<std::uint32_t> first{random.Below(1000000), random.Below(1000000), random.Below(1000000),
                                           random.Below(1000000)};
    EXPECT_EQ(first, (std::vector<std::uint32_t>{822465, 428519, 890590, 780235}));
    SeededRandom other(2);
    EXPECT_NE(other.Below(1000000), 822465u);
}

TEST(SeededRandom, ABoundOfZeroAnswersZeroAndTakesNothing) {
    SeededRandom random(1);
    EXPECT_EQ(random.Below(0), 0u);
    EXPECT_EQ(random.Below(1000000), 822465u);
}

TEST(SeededRandom, RangesHoldBothEndsAndNothingBeyond) {
    SeededRandom random(9);
    std::set<int> between, below, picked;
    const std::vector<int> items{7, 8, 9};
    for (int i = 0; i < 1000; ++i) {
        between.insert(random.Between(-2, 2));
        below.insert(static_cast<int>(random.Below(3)));
        picked.insert(random.Pick(items));
    }
    EXPECT_EQ(between, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(below, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(picked, (std::set<int>{7, 8, 9}));
}

}  // namespace
}  // namespace test_support
