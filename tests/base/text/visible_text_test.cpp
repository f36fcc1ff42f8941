#include "base/text/visible_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/problems/located_problem.h"

namespace text {
namespace {

struct Shown {
    const char* name;
    std::string text;
    std::string visible;   // VisibleText
    std::string controls;  // VisibleControls
};

const Shown kShown[] = {
    {"Plain", "Hip.L", "Hip.L", "Hip.L"},
    {"TabNewlineBackslash", "a\tb\nc\\d", "a\\tb\\nc\\\\d", "a\\tb\\nc\\d"},
    {"EscapeAndCarriageReturn", "\x1b[31mred\r", "\\e[31mred\\r", "\\e[31mred\\r"},
    {"OtherControlsAndDelete", std::string("\0\x07\x7f", 3), "\\x00\\x07\\x7F", "\\x00\\x07\\x7F"},
    {"C1ControlInUtf8",
     "a\xC2\x9B"
     "b",
     "a\\xC2\\x9Bb", "a\\xC2\\x9Bb"},
    {"Utf8KeptWhole", "\xC3\xA9t\xE2\x82\xAC\xF0\x9F\xA6\xB4", "\xC3\xA9t\xE2\x82\xAC\xF0\x9F\xA6\xB4",
     "\xC3\xA9t\xE2\x82\xAC\xF0\x9F\xA6\xB4"},
    {"BytesThatAreNotUtf8", "\x80\xC3(\xFF", "\\x80\\xC3(\\xFF", "\\x80\\xC3(\\xFF"},
    {"CutSequenceAtTheEnd", "x\xE2\x82", "x\\xE2\\x82", "x\\xE2\\x82"},
    // By the one rule the rows, the pictures and the plug-in's copy share: a surrogate and an
    // overlong form are not UTF-8.
    {"SurrogateAndOverlongForm", "\xED\xA0\x80\xE0\x80\xAF", "\\xED\\xA0\\x80\\xE0\\x80\\xAF",
     "\\xED\\xA0\\x80\\xE0\\x80\\xAF"},
};

class VisibleTextShows : public testing::TestWithParam<Shown> {};

TEST_P(VisibleTextShows, EveryControlAsAnEscape) {
    EXPECT_EQ(text::VisibleText(GetParam().text), GetParam().visible);
    EXPECT_EQ(text::VisibleControls(GetParam().text), GetParam().controls);
    // What is shown once shows the same again: no control is left to escape.
    EXPECT_EQ(text::VisibleControls(GetParam().controls), GetParam().controls);
}

INSTANTIATE_TEST_SUITE_P(Table, VisibleTextShows, testing::ValuesIn(kShown),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(QuotedText, EscapesItsQuotesAndBackslashes) {
    EXPECT_EQ(text::QuotedText("say \"hi\" \\ \x1b"), "\"say \\\"hi\\\" \\\\ \\e\"");
}

TEST(Describe, PlacesTheProblemAndShowsNoControl) {
    EXPECT_EQ(problems::Describe({"m.json", 3, "bad"}), "m.json:3: bad");
    EXPECT_EQ(problems::Describe({"m.json", 0, "no such file"}), "m.json: no such file");
    EXPECT_EQ(problems::Describe({"", 0, "alone"}), "alone");
    EXPECT_EQ(problems::Describe({"a\x1b"
                                  "b",
                                  1, std::string("c\0d", 3)}),
              "a\\eb:1: c\\x00d");
    EXPECT_EQ(std::string(problems::ProblemError("f", "gone").what()), "f: gone");
}

}  // namespace
}  // namespace text
