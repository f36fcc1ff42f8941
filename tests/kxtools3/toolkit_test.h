// What the toolkit's tests share: a clean toolkit for every test, and a scripted input source.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "platform/kxtools3/driver.h"

namespace kxtools3_test {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { kx::Reset(); }
    void TearDown() override { kx::Reset(); }
};

// Hands each window the inputs queued for it, then nothing (which closes it).
class QueuedInput : public kx::InputSource {
public:
    void Queue(WObjHandle window, kx::Input input) { queued_[window].push_back(std::move(input)); }
    std::optional<kx::Input> Next(WObjHandle window) override {
        auto& inputs = queued_[window];
        if (inputs.empty()) return std::nullopt;
        kx::Input input = inputs.front();
        inputs.pop_front();
        return input;
    }

private:
    std::map<WObjHandle, std::deque<kx::Input>> queued_;
};

inline kx::Input Make(kx::Input::Kind kind) {
    kx::Input input;
    input.kind = kind;
    return input;
}

}  // namespace kxtools3_test
