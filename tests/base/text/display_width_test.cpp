// The width table made from Unicode's data gives what the C library's wcwidth gives, which is what
// terminals show, for every code point that both know, and texts are measured and cut between
// characters.
#include <utf8proc.h>
#include <wchar.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/display_width.h"
#include "tests/support/seeded_random.h"

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// Assigned in Unicode 15, which unicode-data and utf8proc hold, and no control character.
bool Assigned(char32_t code) {
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
    return category != UTF8PROC_CATEGORY_CN && category != UTF8PROC_CATEGORY_CO && category != UTF8PROC_CATEGORY_CS &&
           category != UTF8PROC_CATEGORY_CC;
}

// Where glibc departs from the East Asian Width data on purpose: it takes the circled numbers on
// black squares (ambiguous) and the Yijing hexagrams (neutral) for wide. And where the widths
// depart from wcwidth on purpose: the bidirectional controls, which wcwidth takes for zero-width
// characters, are display codes, shown as their escapes.
bool GlibcsOwnChoice(char32_t code) {
    return (code >= 0x3248 && code <= 0x324F) || (code >= 0x4DC0 && code <= 0x4DFF) || text::IsDisplayCode(code);
}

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

// Each range of display codes at both of its ends, and the characters beside them.
TEST(WidthTable, DisplayCodesAnswerMinusOneAsWcwidthDoesForControls) {
    for (const char32_t code :
         {0x00, 0x1F, 0x7F, 0x80, 0x9F, 0x061C, 0x200E, 0x200F, 0x2028, 0x2029, 0x202A, 0x202E, 0x2066, 0x2069})
        EXPECT_EQ(text::CodePointWidth(code), -1) << std::hex << static_cast<unsigned>(code);
    EXPECT_EQ(text::CodePointWidth(U' '), 1);
    EXPECT_EQ(text::CodePointWidth(0x7E), 1);
    EXPECT_EQ(text::CodePointWidth(0xA0), 1);
    EXPECT_EQ(text::CodePointWidth(0x061B), 1);  // the Arabic semicolon
    EXPECT_EQ(text::CodePointWidth(0x200D), 0);  // the joiners are kept, and take no cell
    EXPECT_EQ(text::CodePointWidth(0x200C), 0);
    EXPECT_EQ(text::CodePointWidth(0x2027), 1);
    EXPECT_EQ(text::CodePointWidth(0x202F), 1);
    EXPECT_EQ(text::CodePointWidth(0x206A), 0);
}

struct Measured {
    const char* name;
    std::string text;
    int width;  // as shown in UTF-8
    int ascii;  // as shown in ASCII
};

void PrintTo(const Measured& c, std::ostream* out) { *out << c.name; }

class TextWidths : public testing::TestWithParam<Measured> {};

// A text measures what it shows: the same before and after it is shown.
TEST_P(TextWidths, CountTheCellsOfWhatIsShown) {
    const Measured& c = GetParam();
    EXPECT_EQ(text::TextWidth(c.text), c.width);
    EXPECT_EQ(text::TextWidth(text::VisibleControls(c.text)), c.width);
    EXPECT_EQ(text::TextWidth(c.text, text::Charset::Ascii), c.ascii);
    EXPECT_EQ(text::TextWidth(text::VisibleControls(c.text, text::Charset::Ascii)), c.ascii);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextWidths,
                         testing::Values(Measured{"Empty", "", 0, 0}, Measured{"Ascii", "Hand.L", 6, 6},
                                         Measured{"Japanese", "\xE5\xB7\xA6\xE8\x85\x95", 4, 24},  // 左腕
                                         Measured{"CombiningAccent", "e\xCC\x81", 1, 9},           // é as e and U+0301
                                         Measured{"FullwidthLetter", "\xEF\xBC\xA1", 2, 12},       // Ａ
                                         Measured{"BrokenBytesTheirEscapes", "a\xFF\xC3", 9, 9},
                                         Measured{"ControlsTheirEscapes", "a\tb\x07", 8, 8},
                                         Measured{"OverrideItsEscape", "a\u202Eb", 14, 14},
                                         Measured{"SeparatorItsEscape", "a\u2028", 13, 13},
                                         Measured{"JoinerNoCell", "a\u200Db", 2, 14}),
                         [](const auto& param) { return param.param.name; });

// A broken byte is a character of its own: an accent after it is one of its own too.
TEST(Characters, ABrokenByteTakesNoAccentAlong) {
    const std::string text = "\xFF\xCC\x81x";
    EXPECT_EQ(text::NextCharacter(text, 0), 1u);
    EXPECT_EQ(text::NextCharacter(text, 1), 3u);
    EXPECT_EQ(text::PreviousCharacter(text, 3), 1u);
}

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

// The longest end that fits, found as it reads: characters taken from the end, each found by
// stepping back, until one more would not fit.
std::size_t EndThatFitsFromTheEnd(std::string_view text, int cells, text::Charset charset) {
    std::size_t begin = text.size();
    int used = 0;
    while (begin > 0) {
        const std::size_t previous = text::PreviousCharacter(text, begin);
        used += text::TextWidth(text.substr(previous, begin - previous), charset);
        if (used > cells) break;
        begin = previous;
    }
    return begin;
}

// Texts of letters, wide characters, accents (after a letter, and alone at the start), broken
// bytes and display codes, each end that fits found in one pass as it is stepping back from the end.
TEST(Characters, TheEndThatFitsIsTheOneFoundFromTheEnd) {
    const std::vector<std::string> pieces = {"a", "\xE5\xB7\xA6", "\xCC\x81", "\xFF", "\t", "\u202E", "\xEF\xBC\xA1"};
    test_support::SeededRandom random(7);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        for (int length = random.Between(0, 12); length > 0; --length) text += random.Pick(pieces);
        for (const text::Charset charset : {text::Charset::Utf8, text::Charset::Ascii}) {
            for (int cells = -1; cells <= text::TextWidth(text, charset) + 1; ++cells) {
                ASSERT_EQ(text::EndThatFits(text, cells, charset), EndThatFitsFromTheEnd(text, cells, charset))
                    << text::VisibleText(text) << " in " << cells
                    << (charset == text::Charset::Ascii ? " (ASCII)" : "");
            }
        }
    }
}

struct Cut {
    const char* name;
    std::string text;
    int cells;
    std::string middle;
    std::string end;
    text::Charset charset = text::Charset::Utf8;
};

void PrintTo(const Cut& c, std::ostream* out) { *out << c.name; }

class Cuts : public testing::TestWithParam<Cut> {};

TEST_P(Cuts, KeepWholeCharactersAndEscapesInTheCells) {
    const Cut& c = GetParam();
    EXPECT_EQ(text::CutInTheMiddle(c.text, c.cells, c.charset), c.middle);
    EXPECT_EQ(text::CutAtTheEnd(c.text, c.cells, c.charset), c.end);
    EXPECT_LE(text::TextWidth(text::CutInTheMiddle(c.text, c.cells, c.charset)), std::max(0, c.cells));
    EXPECT_LE(text::TextWidth(text::CutAtTheEnd(c.text, c.cells, c.charset)), std::max(0, c.cells));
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
                    Cut{"AccentStaysWithItsLetter", "ab\x65\xCC\x81xyz", 4, "ab\u2026z", "ab\x65\xCC\x81\u2026"},
                    // Ten bells, four cells each shown: an escape is never cut.
                    Cut{"EscapesStayWhole", std::string(10, '\a'), 9, "\\x07\u2026\\x07", "\\x07\\x07\u2026"},
                    Cut{"EscapesThatFitExactly", "\a\a", 8, "\\x07\\x07", "\\x07\\x07"},
                    Cut{"AnEscapeOneCellShort", "ab\u202E", 13, "ab\u2026", "ab\u2026"},
                    // In ASCII the characters beyond it are escaped, and the mark is ASCII too.
                    Cut{"AsciiEscapesBeyondAscii", "\xC3\xA9t\xC3\xA9", 9, "~\\xC3\\xA9", "\\xC3\\xA9~",
                        text::Charset::Ascii},
                    Cut{"AsciiFitsWhole", "\xC3\xA9t", 9, "\\xC3\\xA9t", "\\xC3\\xA9t", text::Charset::Ascii}),
    [](const auto& param) { return param.param.name; });

}  // namespace
