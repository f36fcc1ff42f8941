// Where a generated session takes its decisions from: a seeded sequence (replayable from the
// seed alone) or the bytes a fuzzer hands over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/support/seeded_random.h"

namespace reliability {

class Choices {
public:
    virtual ~Choices() = default;
    // A number in [0, bound); 0 when bound is 0.
    virtual std::uint32_t Below(std::uint32_t bound) = 0;
    bool OneIn(std::uint32_t n) { return Below(n) == 0; }
};

// The tests' seeded sequence: the same session for the same seed on every machine.
class SeededChoices : public Choices {
public:
    explicit SeededChoices(std::uint64_t seed) : random_(seed) {}
    std::uint32_t Below(std::uint32_t bound) override { return random_.Below(bound); }

private:
    test_support::SeededRandom random_;
};

// One byte per decision; once the bytes run out every answer is 0, which ends a session soon.
class ByteChoices : public Choices {
public:
    ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t Below(std::uint32_t bound) override {
        if (bound == 0 || next_ >= size_) return 0;
        return data_[next_++] % bound;
    }
    bool Exhausted() const { return next_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

}  // namespace reliability
