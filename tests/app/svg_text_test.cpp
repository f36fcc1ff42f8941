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

TEST_P(SvgText, IsEscapedMeasuredAndCut) {
    const TextCase& tested = GetParam();
    EXPECT_EQ(app::XmlText(tested.text), tested.xml);
    EXPECT_EQ(app::CharacterCount(tested.text), tested.characters);
    EXPECT_EQ(app::ColumnCount(tested.text), tested.columns);
    EXPECT_EQ(text::CutInTheMiddle(tested.text, 5), tested.label);
}

INSTANTIATE_TEST_SUITE_P(Texts, SvgText,
                         testing::Values(TextCase{"Plain", "Hand.L", "Hand.L", 6, 6, "Ha\u2026.L"},
                                         TextCase{"Markup", "<a&b>", "&lt;a&amp;b&gt;", 5, 5, "<a&b>"},
                                         TextCase{"Quotes", "'\"", "&apos;&quot;", 2, 2, "'\""},
                                         TextCase{"Accented", "\u00c9paule", "\u00c9paule", 6, 6, "\u00c9p\u2026le"},
                                         TextCase{"Wide", "\u80a9\u80a9x", "\u80a9\u80a9x", 3, 5, "\u80a9\u80a9x"},
                                         TextCase{"BrokenBytes", "a\xff\xc3", "a??", 3, 3, "a\xff\xc3"},
                                         TextCase{"ControlCharacters", "a\tb\n", "a?b?", 4, 4, "a\tb\n"},
                                         TextCase{"OverlongNul", "a\xc0\x80", "a??", 3, 3, "a\xc0\x80"},
                                         TextCase{"Surrogate", "\xed\xa0\x80", "???", 3, 3, "\xed\xa0\x80"},
                                         TextCase{"NotACharacter", "x\xef\xbf\xbf", "x?", 2, 2, "x\xef\xbf\xbf"},
                                         TextCase{"CutBeforeABrokenByte", "abcd\xffxyz", "abcd?xyz", 8, 8,
                                                  "ab\u2026yz"}),
                         [](const testing::TestParamInfo<TextCase>& tested) { return std::string(tested.param.what); });

TEST(SvgText, KeepsNewlinesOnlyWhenAsked) {
    EXPECT_EQ(app::XmlText("a\nb", true), "a\nb");
    EXPECT_EQ(app::XmlText("a\tb", true), "a?b");
}

TEST(SvgText, NumbersHaveTwoDecimals) {
    EXPECT_EQ(app::Number(1), "1.00");
    EXPECT_EQ(app::Number(-0.125), "-0.12");
}

}  // namespace
