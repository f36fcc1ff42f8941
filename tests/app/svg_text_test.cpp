// Mesh texts as the picture writes and measures them, whatever bytes a mesh file carries.
#include <gtest/gtest.h>

#include <string>

#include "app/svg_text.h"
#include "base/text/display_width.h"

namespace {

struct TextCase {
    const char* what;
    std::string text;
    std::string xml;  // as written into the picture
    std::size_t characters;
    std::size_t columns;
    std::string label;  // a name label of at most 5 columns, cut in its middle
};

void PrintTo(const TextCase& tested, std::ostream* out) { *out << tested.what; }

class SvgText : public testing::TestWithParam<TextCase> {};

// Three of the four calls take the raw text, and so does the cut, so a label keeps broken bytes
// that the XML replaces with "?". Columns and characters part ways for wide text: two wide
// characters and an "x" are 3 characters but 2 + 2 + 1 = 5 columns, which just fits the label
// uncut.
TEST_P(SvgText, IsEscapedMeasuredAndCut) {
    const TextCase& tested = GetParam();
    EXPECT_EQ(app::XmlText(tested.text), tested.xml);
    EXPECT_EQ(app::CharacterCount(tested.text), tested.characters);
    EXPECT_EQ(app::ColumnCount(tested.text), tested.columns);
    EXPECT_EQ(text::CutInTheMiddle(tested.text, 5), tested.label);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SvgText,
    testing::Values(TextCase{"Plain", "Hand.L", "Hand.L", 6, 6, "Ha\u2026.L"},
                    TextCase{"Markup", "<a&b>", "&lt;a&amp;b&gt;", 5, 5, "<a&b>"},
                    TextCase{"Quotes", "'\"", "&apos;&quot;", 2, 2, "'\""},
                    TextCase{"Accented", "\u00c9paule", "\u00c9paule", 6, 6, "\u00c9p\u2026le"},
                    TextCase{"Wide", "\u80a9\u80a9x", "\u80a9\u80a9x", 3, 5, "\u80a9\u80a9x"},
                    // Display codes and broken bytes show as the window and the rows show them.
                    TextCase{"BrokenBytes", "a\xff\xc3", "a\\xFF\\xC3", 9, 9, "a\u2026"},
                    TextCase{"ControlCharacters", "a\tb\n", "a\\tb\\n", 6, 6, "a\u2026b\\n"},
                    TextCase{"BidiOverride", "Hand\u202eL", "Hand\\xE2\\x80\\xAEL", 17, 17, "Ha\u2026L"},
                    TextCase{"OverlongNul", "a\xc0\x80", "a\\xC0\\x80", 9, 9, "a\u2026"},
                    TextCase{"Surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80", 12, 12, "\u2026\\x80"},
                    // No display code, but no character XML carries.
                    TextCase{"NotACharacter", "x\xef\xbf\xbf", "x?", 2, 2, "x\xef\xbf\xbf"},
                    TextCase{"CutBeforeABrokenByte", "abcd\xffxyz", "abcd\\xFFxyz", 11, 11, "ab\u2026yz"}),
    [](const testing::TestParamInfo<TextCase>& tested) { return std::string(tested.param.what); });

// A hover text's own lines stay lines; a newline in one of its texts is shown as \n.
TEST(SvgText, KeepsNewlinesOnlyWhenAsked) {
    EXPECT_EQ(app::XmlText("a\nb", true), "a\nb");
    EXPECT_EQ(app::XmlText("a\nb"), "a\\nb");
    EXPECT_EQ(app::XmlText("a\tb\n\u2028", true), "a\\tb\n\\xE2\\x80\\xA8");
}

TEST(SvgText, NumbersHaveTwoDecimals) {
    EXPECT_EQ(app::Number(1), "1.00");
    // -0.125 is exact in binary, so this is a true tie, and it goes to the even digit: -0.12, not
    // -0.13.
    EXPECT_EQ(app::Number(-0.125), "-0.12");
}

}  // namespace
