// The width table made from Unicode's data gives what the C library's wcwidth gives, which is what
// terminals show, for every code point that both know, and texts are measured and cut between
// characters.
#include <utf8proc.h>
#include <wchar.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "base/text/display_width.h"

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// Assigned in Unicode 15, which unicode-data and utf8proc hold, and no control character.
bool Assigned(char32_t code) {
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
    return category != UTF8PROC_CATEGORY_CN && category != UTF8PROC_CATEGORY_CO && category != UTF8PROC_CATEGORY_CS &&
           category != UTF8PROC_CATEGORY_CC;
}

// Where glibc departs from the East Asian Width data on purpose: it takes the circled numbers on
// black squares (ambiguous) and the Yijing hexagrams (neutral) for wide.
bool GlibcsOwnChoice(char32_t code) { return (code >= 0x3248 && code <= 0x324F) || (code >= 0x4DC0 && code <= 0x4DFF); }

TEST(WidthTable, AgreesWithTheCLibrarysWcwidth) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::vector<std::string> differ;
    int compared = 0;
    for (char32_t code = 0; code <= kLastCodePoint; ++code) {
        const int theirs = wcwidth(static_cast<wchar_t>(code));
        // glibc's data is of Unicode 14: what Unicode 15 added it does not know (-1).
        if (!Assigned(code) || theirs < 0 || GlibcsOwnChoice(code)) continue;
        ++compared;
        if (text::CodePointWidth(code) != theirs && differ.size() < 20) {
            char line[64];
            std::snprintf(line, sizeof line, "U+%04X: ours %d, wcwidth %d", static_cast<unsigned>(code),
                          text::CodePointWidth(code), theirs);
            differ.push_back(line);
        }
    }
    std::setlocale(LC_CTYPE, "C");
    EXPECT_GT(compared, 140000) << "Unicode 14 assigns about 144,000 code points";
    for (const std::string& line : differ) ADD_FAILURE() << line;
}

TEST(WidthTable, TakesTheEastAsianWidthDataWhereGlibcDoesNot) {
    EXPECT_EQ(text::CodePointWidth(0x4DC0), 1);   // ䷀, neutral
    EXPECT_EQ(text::CodePointWidth(0x31350), 2);  // an ideograph new in Unicode 15
    EXPECT_EQ(text::CodePointWidth(0x9AA8), 2);   // 骨
    EXPECT_EQ(text::CodePointWidth(0x302A), 0);   // an ideographic tone mark: wide, and a mark
    EXPECT_EQ(text::CodePointWidth(0xD7B0), 0);   // a Hangul vowel that joins a syllable
    EXPECT_EQ(text::CodePointWidth(0x0600), 1);   // a number sign shown before its number
}

TEST(WidthTable, ControlsAnswerMinusOneAsWcwidthDoes) {
    for (const char32_t code : {char32_t{0}, char32_t{0x1F}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x9F}})
        EXPECT_EQ(text::CodePointWidth(code), -1) << static_cast<unsigned>(code);
    EXPECT_EQ(text::CodePointWidth(U' '), 1);
    EXPECT_EQ(text::CodePointWidth(0xA0), 1);
}

struct Measured {
    const char* name;
    std::string text;
    int width;
};

void PrintTo(const Measured& c, std::ostream* out) { *out << c.name; }

class TextWidths : public testing::TestWithParam<Measured> {};

TEST_P(TextWidths, CountTheCells) { EXPECT_EQ(text::TextWidth(GetParam().text), GetParam().width); }

INSTANTIATE_TEST_SUITE_P(Texts, TextWidths,
                         testing::Values(Measured{"Empty", "", 0}, Measured{"Ascii", "Hand.L", 6},
                                         Measured{"Japanese", "\xE5\xB7\xA6\xE8\x85\x95", 4},  // 左腕
                                         Measured{"CombiningAccent", "e\xCC\x81", 1},          // é as e and U+0301
                                         Measured{"FullwidthLetter", "\xEF\xBC\xA1", 2},       // Ａ
                                         Measured{"BrokenBytesOneCellEach", "a\xFF\xC3", 3},
                                         Measured{"ControlOneCell", "a\tb", 3}),
                         [](const auto& param) { return param.param.name; });

TEST(Characters, StepOverALetterWithItsAccentsAndOverABrokenByte) {
    const std::string text = "e\xCC\x81\xE5\xB7\xA6\xFFz";  // é (two code points), 左, a broken byte, z
    EXPECT_EQ(text::NextCharacter(text, 0), 3u);
    EXPECT_EQ(text::NextCharacter(text, 3), 6u);
    EXPECT_EQ(text::NextCharacter(text, 6), 7u);
    EXPECT_EQ(text::NextCharacter(text, 7), 8u);
    EXPECT_EQ(text::NextCharacter(text, 8), 8u);
    EXPECT_EQ(text::PreviousCharacter(text, 8), 7u);
    EXPECT_EQ(text::PreviousCharacter(text, 7), 6u);
    EXPECT_EQ(text::PreviousCharacter(text, 6), 3u);
    EXPECT_EQ(text::PreviousCharacter(text, 3), 0u);
    EXPECT_EQ(text::PreviousCharacter(text, 0), 0u);
}

struct Cut {
    const char* name;
    std::string text;
    int cells;
    std::string middle;
    std::string end;
};

void PrintTo(const Cut& c, std::ostream* out) { *out << c.name; }

class Cuts : public testing::TestWithParam<Cut> {};

TEST_P(Cuts, KeepWholeCharactersInTheCells) {
    const Cut& c = GetParam();
    EXPECT_EQ(text::CutInTheMiddle(c.text, c.cells), c.middle);
    EXPECT_EQ(text::CutAtTheEnd(c.text, c.cells), c.end);
    EXPECT_LE(text::TextWidth(text::CutInTheMiddle(c.text, c.cells)), std::max(0, c.cells));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cuts,
    testing::Values(Cut{"FitsExactly", "B_Finger3_L", 11, "B_Finger3_L", "B_Finger3_L"},
                    Cut{"OneCellShort", "B_Finger3_L", 10, "B_Fin\u2026r3_L", "B_Finger3\u2026"},
                    Cut{"OneCell", "B_Finger3_L", 1, "\u2026", "\u2026"}, Cut{"NoCells", "abc", 0, "", ""},
                    // 左手首 (six cells) in five: a wide character does not straddle the mark.
                    Cut{"WideCharacters", "\xE5\xB7\xA6\xE6\x89\x8B\xE9\xA6\x96", 5, "\xE5\xB7\xA6\u2026\xE9\xA6\x96",
                        "\xE5\xB7\xA6\xE6\x89\x8B\u2026"},
                    Cut{"WideCharacterLeftOutAtTheLimit", "\xE5\xB7\xA6\xE6\x89\x8B\xE9\xA6\x96", 4,
                        "\xE5\xB7\xA6\u2026", "\xE5\xB7\xA6\u2026"},
                    Cut{"AccentStaysWithItsLetter", "ab\x65\xCC\x81xyz", 4, "ab\u2026z", "ab\x65\xCC\x81\u2026"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
