// One rule for UTF-8: the stand-ins' and the program's module, and the plug-in's own copy of it
// (it ships alone), on a table of well-formed and malformed sequences at each edge of the rule.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text/utf8.h"
#include "plugin/hierarchy/text_copy.h"

namespace {

// The bytes are held in a std::string, not a char pointer, because one row is a single NUL byte,
// which a C string would end at.
struct Sequence {
    const char* name;
    std::string bytes;
    std::size_t length;  // of the sequence at the first byte; 0: none begins there
};

// GoogleTest finds this by the type's namespace and prints the row's name on a failure in place of
// a dump of its bytes.
void PrintTo(const Sequence& c, std::ostream* out) { *out << c.name; }

// Most rows stand in pairs on either side of an edge. C1 BF would give 0x7F, which one byte
// already holds, so it is overlong, while C2 80 gives 0x80, the first code point that needs two.
// Likewise F4 8F BF BF is 0x10FFFF, and F4 90 80 80 would be 0x110000.
const std::vector<Sequence> kSequences = {
    {"Ascii", "A", 1},
    {"Nul", std::string(1, '\0'), 1},
    {"Delete", "\x7F", 1},
    {"FirstTwoByte", "\xC2\x80", 2},
    {"OverlongTwoByte", "\xC1\xBF", 0},
    {"LastTwoByte", "\xDF\xBF", 2},
    {"FirstThreeByte", "\xE0\xA0\x80", 3},
    {"OverlongThreeByte", "\xE0\x9F\xBF", 0},
    {"LastBeforeSurrogates", "\xED\x9F\xBF", 3},
    {"FirstSurrogate", "\xED\xA0\x80", 0},
    {"LastSurrogate", "\xED\xBF\xBF", 0},
    {"FirstAfterSurrogates", "\xEE\x80\x80", 3},
    {"Japanese", "\xE9\xAA\xA8", 3},  // 骨
    {"LastThreeByte", "\xEF\xBF\xBF", 3},
    {"FirstFourByte", "\xF0\x90\x80\x80", 4},
    {"OverlongFourByte", "\xF0\x8F\xBF\xBF", 0},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF", 4},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", 0},
    {"LeadF5", "\xF5\x80\x80\x80", 0},
    {"LeadFF", "\xFF", 0},
    {"LoneContinuation", "\x80", 0},
    {"CutTwoByte", "\xC3", 0},
    {"CutFourByte", "\xF0\x9F\x98", 0},
    {"ContinuationMissing", "\xE9\x41\xA8", 0},
    {"ThirdByteNotContinuation", "\xE9\xAA\x41", 0},
};

class Utf8Rule : public testing::TestWithParam<Sequence> {};

TEST_P(Utf8Rule, TheModuleAndThePluginsCopyAgree) {
    const Sequence& c = GetParam();
    EXPECT_EQ(text::SequenceLength(c.bytes, 0), c.length);
    EXPECT_EQ(Utf8SequenceLength(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.length);
    // A row is one sequence or a broken one, so its bytes are valid as a whole just when the
    // sequence covers them all. No row is empty, so a length of 0 can't match by chance: E9 41 A8
    // has length 0 and size 3.
    const bool whole = c.length == c.bytes.size();
    EXPECT_EQ(text::IsValid(c.bytes), whole);
    EXPECT_EQ(Utf8Valid(c.bytes.data(), c.bytes.size()), whole);
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Rule, testing::ValuesIn(kSequences),
                         [](const auto& param) { return param.param.name; });

TEST(Utf8Decode, GivesTheCodePointOrTheBrokenByteItself) {
    // The payload bits of E9 AA A8 are 9, 2A and 28 in hex: 0x9000 + 0xA80 + 0x28 = 0x9AA8.
    const text::Decoded bone = text::DecodeAt("\xE9\xAA\xA8", 0);
    EXPECT_EQ(bone.code, U'\u9AA8');
    EXPECT_EQ(bone.length, 3u);
    EXPECT_TRUE(bone.valid);
    // A broken sequence still has a length of 1, so a loop that steps by the length gets past it
    // and can't stand still.
    const text::Decoded broken = text::DecodeAt("\xED\xA0\x80", 0);
    EXPECT_EQ(broken.code, 0xEDu);
    EXPECT_EQ(broken.length, 1u);
    EXPECT_FALSE(broken.valid);
    EXPECT_EQ(text::DecodeAt("\xF4\x8F\xBF\xBF", 0).code, 0x10FFFFu);
}

// The last code point of each length and the first of the next.
TEST(Utf8Encode, GivesEachLengthFromItsFirstCodePoint) {
    const std::pair<char32_t, std::string> edges[] = {
        {0x7F, "\x7F"},          {0x80, "\xC2\x80"},       {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
    };
    for (const auto& [code, bytes] : edges) {
        std::string out;
        text::AppendUtf8(out, code);
        EXPECT_EQ(out, bytes) << std::hex << static_cast<unsigned>(code);
    }
}

TEST(Utf8Encode, WritesWhatDecodesBackAndReplacesWhatCannotBeWritten) {
    // One code point of each encoded length from one to four bytes, then the last there is.
    for (const char32_t code : {U'A', U'\u00E9', U'\u9AA8', U'\U0001F600', char32_t{0x10FFFF}}) {
        std::string out;
        text::AppendUtf8(out, code);
        EXPECT_TRUE(text::IsValid(out));
        EXPECT_EQ(text::DecodeAt(out, 0).code, code);
        EXPECT_EQ(text::DecodeAt(out, 0).length, out.size());
    }
    // A surrogate has no UTF-8 form, so U+FFFD is appended in its place and the output stays
    // valid.
    std::string surrogate;
    text::AppendUtf8(surrogate, 0xD800);
    EXPECT_EQ(surrogate, "\uFFFD");
}

}  // namespace
