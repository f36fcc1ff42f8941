/*
 * Checks that bind frames and rig spaces survive being written as text and read back with no
 * change to any number, and that malformed text yields an empty optional.
 */
#include "formats/rig/rig_frame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rig {
namespace {

TEST(RigFrame, TextsReadBackExactly) {
    // The two values differ only in the sixteenth digit, so a writer that rounded to fifteen would
    // make them equal and fail here.
    const Quaternion turned{0.7071067811865476, 0, 0, 0.7071067811865475};
    EXPECT_EQ(BindFrameText(turned), "0.7071067811865476 0 0 0.7071067811865475");
    EXPECT_EQ(ReadBindFrame(BindFrameText(turned)), turned);
    EXPECT_EQ(ReadBindFrame(BindFrameText(Quaternion{})), Quaternion{});
    const RigSpace centimetresZUp{0.01, {-0.7071067811865476, 0, 0, 0.7071067811865475}};
    EXPECT_EQ(RigSpaceText(centimetresZUp), "0.01 -0.7071067811865476 0 0 0.7071067811865475");
    EXPECT_EQ(ReadRigSpace(RigSpaceText(centimetresZUp)), centimetresZUp);
}

TEST(RigFrame, ATextThatMakesNoSenseIsNoFrame) {
    struct Case {
        const char* name;
        const char* text;
        bool reads;
    };
    // The tolerance holds for the squared length: 1.0000004 squared is about 1.0000008, within
    // 1e-6 of one, while 1.0000006 squared is about 1.0000012, past it.
    const Case frames[] = {
        {"the identity", "0 0 0 1", true},
        {"unit length just within 1e-6", "0 0 0 1.0000004", true},
        {"unit length just past 1e-6", "0 0 0 1.0000006", false},
        {"three numbers", "0 0 1", false},
        {"five numbers", "0 0 0 1 0", false},
        {"two spaces", "0  0 0 1", false},
        {"a trailing space", "0 0 0 1 ", false},
        {"not a number", "0 0 0 nan", false},
        {"infinite", "0 0 0 inf", false},
        {"a word", "identity", false},
        {"empty", "", false},
    };
    for (const Case& c : frames) EXPECT_EQ(ReadBindFrame(c.text).has_value(), c.reads) << c.name;
    // The scale comes first and must be above zero; the other four numbers are the rotation, so "1
    // 0 0 0 2" fails on 0 0 0 2.
    const Case spaces[] = {
        {"metres, +Y up", "1 0 0 0 1", true},      {"a scale of zero", "0 0 0 0 1", false},
        {"a negative scale", "-1 0 0 0 1", false}, {"a rotation not of unit length", "1 0 0 0 2", false},
        {"four numbers", "1 0 0 1", false},
    };
    for (const Case& c : spaces) EXPECT_EQ(ReadRigSpace(c.text).has_value(), c.reads) << c.name;
}

}  // namespace
}  // namespace rig
