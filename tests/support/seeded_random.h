// The tests' one source of random choices: a sequence fixed by its seed alone, the same on every
// platform, compiler and standard library, so that a failing seed printed on one machine replays
// on any other. (std::mt19937's numbers are fixed too, but the standard distributions are not.)
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// splitmix64.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

    // A number in [0, bound); 0 when bound is 0, and then the sequence does not move on.
    std::uint32_t Below(std::uint32_t bound) {
        if (bound == 0) return 0;
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) % bound);
    }
    // A number in [low, high].
    int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<std::uint32_t>(high - low + 1))); }
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(static_cast<std::uint32_t>(items.size()))];
    }

private:
    std::uint64_t state_;
};

}  // namespace test_support
