// What the toolkit's tests share: a clean toolkit for every test, and the queue their input comes
// from.
#pragma once

#include <gtest/gtest.h>

#include "standins/kxtools3/driver.h"
#include "tests/support/input_queue.h"

namespace kxtools3_test {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { kx::Reset(); }
    void TearDown() override { kx::Reset(); }
};

using test_support::InputQueue;

}  // namespace kxtools3_test
