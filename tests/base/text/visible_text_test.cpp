/*
 * Holds the text shown to a user to exact strings: control characters, bidirectional controls and
 * broken UTF-8 come out as visible escapes, and in ASCII so does every byte above 0x7F. One table
 * drives VisibleText and VisibleControls over the same inputs, the latter once for each charset. A
 * second table and a test that sets the environment cover how the charset is picked from a
 * locale's name. The last tests cover quoted text, shortened lists and located problems, which
 * differ in whether they escape what they are given. The environment test changes variables of the
 * whole process and puts them back before it ends.
 */
#include "base/text/visible_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/problems/located_problem.h"

namespace text {
namespace {

// The two functions part on the backslash: VisibleText doubles it, so an escape can be told from
// the same characters typed in the text, while VisibleControls leaves it alone.
struct Shown {
    const char* name;
    std::string text;
    std::string visible;          // VisibleText
    std::string controls;         // VisibleControls
    const char* ascii = nullptr;  // VisibleControls in ASCII, when it differs
};

// A broken sequence is escaped byte by byte, and reading goes on at the next byte: in 80 C3 ( FF
// the C3 has no continuation, so it is escaped alone and the bracket after it stays. The row that
// begins with NUL gives its length of 3, or the string would be empty.
const Shown kShown[] = {
    {"Plain", "Hip.L", "Hip.L", "Hip.L"},
    {"TabNewlineBackslash", "a\tb\nc\\d", "a\\tb\\nc\\\\d", "a\\tb\\nc\\d"},
    {"EscapeAndCarriageReturn", "\x1b[31mred\r", "\\e[31mred\\r", "\\e[31mred\\r"},
    {"OtherControlsAndDelete", std::string("\0\x07\x7f", 3), "\\x00\\x07\\x7F", "\\x00\\x07\\x7F"},
    {"LastBeforeDeleteKept", "~", "~", "~"},
    // C1 at both ends, and the first character after it.
    {"C1Controls", "a\u0080b\u009Bc\u009Fd", "a\\xC2\\x80b\\xC2\\x9Bc\\xC2\\x9Fd",
     "a\\xC2\\x80b\\xC2\\x9Bc\\xC2\\x9Fd"},
    {"NoBreakSpaceAfterC1Kept", "a\u00A0b", "a\u00A0b", "a\u00A0b", "a\\xC2\\xA0b"},
    // Every range of bidirectional controls at both ends, and what lies beside them.
    {"BidiControls", "\u061C\u200E\u200F\u202A\u202E\u2066\u2069",
     "\\xD8\\x9C\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xE2\\x80\\xAA\\xE2\\x80\\xAE\\xE2\\x81\\xA6\\xE2\\x81\\xA9",
     "\\xD8\\x9C\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xE2\\x80\\xAA\\xE2\\x80\\xAE\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
    {"BesideTheBidiControlsKept", "\u061B\u061D\u200B\u202F\u2065\u206A", "\u061B\u061D\u200B\u202F\u2065\u206A",
     "\u061B\u061D\u200B\u202F\u2065\u206A",
     "\\xD8\\x9B\\xD8\\x9D\\xE2\\x80\\x8B\\xE2\\x80\\xAF\\xE2\\x81\\xA5\\xE2\\x81\\xAA"},
    {"LineAndParagraphSeparators", "a\u2028b\u2029c", "a\\xE2\\x80\\xA8b\\xE2\\x80\\xA9c",
     "a\\xE2\\x80\\xA8b\\xE2\\x80\\xA9c"},
    // The joiners that names in several scripts and emoji need.
    {"JoinersKept", "\u0915\u094D\u200D\u0937 \U0001F468\u200D\U0001F469",
     "\u0915\u094D\u200D\u0937 \U0001F468\u200D\U0001F469", "\u0915\u094D\u200D\u0937 \U0001F468\u200D\U0001F469",
     "\\xE0\\xA4\\x95\\xE0\\xA5\\x8D\\xE2\\x80\\x8D\\xE0\\xA4\\xB7 "
     "\\xF0\\x9F\\x91\\xA8\\xE2\\x80\\x8D\\xF0\\x9F\\x91\\xA9"},
    {"Utf8KeptWhole", "\xC3\xA9t\xE2\x82\xAC\xF0\x9F\xA6\xB4", "\xC3\xA9t\xE2\x82\xAC\xF0\x9F\xA6\xB4",
     "\xC3\xA9t\xE2\x82\xAC\xF0\x9F\xA6\xB4", "\\xC3\\xA9t\\xE2\\x82\\xAC\\xF0\\x9F\\xA6\\xB4"},
    // "ě2J": to an 8-bit terminal C4 9B 2 J is CSI 2 J, which clears the screen.
    {"CsiInAnEightBitTerminal", "\u011B2J", "\u011B2J", "\u011B2J", "\\xC4\\x9B2J"},
    {"BytesThatAreNotUtf8", "\x80\xC3(\xFF", "\\x80\\xC3(\\xFF", "\\x80\\xC3(\\xFF"},
    {"CutSequenceAtTheEnd", "x\xE2\x82", "x\\xE2\\x82", "x\\xE2\\x82"},
    // By the one rule the rows, the pictures and the plug-in's copy share: a surrogate and an
    // overlong form are not UTF-8.
    {"SurrogateAndOverlongForm", "\xED\xA0\x80\xE0\x80\xAF", "\\xED\\xA0\\x80\\xE0\\x80\\xAF",
     "\\xED\\xA0\\x80\\xE0\\x80\\xAF"},
};

void PrintTo(const Shown& c, std::ostream* out) { *out << c.name; }

class VisibleTextShows : public testing::TestWithParam<Shown> {};

TEST_P(VisibleTextShows, EveryDisplayCodeAsAnEscape) {
    const Shown& c = GetParam();
    // A null ascii means that the text has nothing outside ASCII left after escaping, so the
    // result for UTF-8 serves for both charsets.
    const std::string ascii = c.ascii != nullptr ? c.ascii : c.controls;
    EXPECT_EQ(text::VisibleText(c.text), c.visible);
    EXPECT_EQ(text::VisibleControls(c.text), c.controls);
    EXPECT_EQ(text::VisibleControls(c.text, Charset::Ascii), ascii);
    // What is shown once shows the same again: no display code is left to escape.
    EXPECT_EQ(text::VisibleControls(c.controls), c.controls);
    // This holds because an escape is itself plain ASCII and VisibleControls keeps backslashes.
    // VisibleText would not pass the same check, since it would double them.
    EXPECT_EQ(text::VisibleControls(ascii, Charset::Ascii), ascii);
}

INSTANTIATE_TEST_SUITE_P(Table, VisibleTextShows, testing::ValuesIn(kShown),
                         [](const auto& row) { return std::string(row.param.name); });

struct Locale {
    const char* name;
    const char* locale;
    Charset charset;
};

void PrintTo(const Locale& c, std::ostream* out) { *out << c.name; }

class LocaleCharsets : public testing::TestWithParam<Locale> {};

// The codeset is what stands between the dot and any @ modifier, compared without regard to case
// or the dash. So en_US.utf8 counts, while de_DE@UTF-8 has no codeset at all and is ASCII.
TEST_P(LocaleCharsets, AreUtf8OnlyWhenTheCodesetSaysSo) {
    EXPECT_EQ(text::CharsetOfLocale(GetParam().locale), GetParam().charset);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LocaleCharsets,
    testing::Values(Locale{"CUtf8", "C.UTF-8", Charset::Utf8}, Locale{"LowerCaseNoDash", "en_US.utf8", Charset::Utf8},
                    Locale{"WithModifier", "sr_RS.UTF-8@latin", Charset::Utf8}, Locale{"C", "C", Charset::Ascii},
                    Locale{"Posix", "POSIX", Charset::Ascii}, Locale{"Empty", "", Charset::Ascii},
                    Locale{"NoCodeset", "en_US", Charset::Ascii}, Locale{"Latin1", "de_DE.ISO-8859-1", Charset::Ascii},
                    Locale{"Utf16", "xx_XX.UTF-16", Charset::Ascii},
                    Locale{"ModifierNamingUtf8", "de_DE@UTF-8", Charset::Ascii}),
    [](const auto& row) { return std::string(row.param.name); });

// LC_ALL, then LC_CTYPE, then LANG: the first that is set and not empty.
TEST(LocaleCharset, TakesTheFirstVariableThatIsSet) {
    // A null pointer leaves the variable unset and "" sets it to nothing; the two are separate
    // cases with the same outcome.
    struct Setting {
        const char* all;
        const char* ctype;
        const char* lang;
        Charset charset;
    };
    // In the second row the empty LC_ALL is passed over and LC_CTYPE decides for UTF-8 against a
    // LANG of C. In the third LC_CTYPE is C, which ends the search, although LANG names UTF-8.
    const Setting settings[] = {
        {"C", "C.UTF-8", "C.UTF-8", Charset::Ascii}, {"", "C.UTF-8", "C", Charset::Utf8},
        {nullptr, "C", "C.UTF-8", Charset::Ascii},   {nullptr, "", "C.UTF-8", Charset::Utf8},
        {nullptr, nullptr, nullptr, Charset::Ascii},
    };
    const auto set = [](const char* name, const char* value) {
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    };
    // The values are copied into strings because a pointer from getenv may no longer hold once
    // setenv has run. An optional keeps a variable that was unset apart from one that was empty.
    std::vector<std::pair<const char*, std::optional<std::string>>> before;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        before.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    for (const Setting& setting : settings) {
        set("LC_ALL", setting.all);
        set("LC_CTYPE", setting.ctype);
        set("LANG", setting.lang);
        // An EXPECT and not an ASSERT: a failed ASSERT would return before the loop below puts the
        // variables back, and later tests in the process would see the wrong locale.
        EXPECT_EQ(text::LocaleCharset(), setting.charset)
            << (setting.all ? setting.all : "-") << " " << (setting.ctype ? setting.ctype : "-") << " "
            << (setting.lang ? setting.lang : "-");
    }
    for (const auto& [name, value] : before) set(name, value ? value->c_str() : nullptr);
}

TEST(QuotedText, EscapesItsQuotesAndBackslashes) {
    EXPECT_EQ(text::QuotedText("say \"hi\" \\ \x1b"), "\"say \\\"hi\\\" \\\\ \\e\"");
    // The letter U+011B is kept where the charset is UTF-8, but the override U+202E is escaped in
    // either charset.
    EXPECT_EQ(text::QuotedText("\u011B\u202E"), "\"\u011B\\xE2\\x80\\xAE\"");
    EXPECT_EQ(text::QuotedText("\u011B\u202E", Charset::Ascii), "\"\\xC4\\x9B\\xE2\\x80\\xAE\"");
}

// A list of as many items as it shows has no count of the rest; one more has.
TEST(ListedItems, ShowsTheFirstFewAndCountsTheRest) {
    // The second item ends in an escape character to show which function escapes: ListedItems
    // passes items on as they are, while ListedQuoted gives \e.
    const std::vector<std::string> three{"a", "b\x1b", "c"};
    EXPECT_EQ(text::ListedItems({}, 2), "");
    EXPECT_EQ(text::ListedItems({"a"}, 2), "a");
    EXPECT_EQ(text::ListedItems({three.begin(), three.begin() + 2}, 2), "a, b\x1b");
    EXPECT_EQ(text::ListedItems(three, 2), "a, b\x1b and 1 more");
    // The function given last turns each item into what is shown. With three items and a limit of
    // three there is no rest to count.
    EXPECT_EQ(text::ListedItems(three, 3, [](const std::string& item) { return "<" + item + ">"; }),
              "<a>, <b\x1b>, <c>");
    EXPECT_EQ(text::ListedQuoted(three, 2), "\"a\", \"b\\e\" and 1 more");
}

TEST(Describe, PlacesTheProblemAndShowsNoControl) {
    EXPECT_EQ(problems::Describe({"m.json", 3, "bad"}), "m.json:3: bad");
    EXPECT_EQ(problems::Describe({"m.json", 0, "no such file"}), "m.json: no such file");
    EXPECT_EQ(problems::Describe({"", 0, "alone"}), "alone");
    // The literal is split after \x1b because the b that follows is a hex digit and would be read
    // as part of the escape. The message is given its length of 3 to carry the NUL inside it.
    EXPECT_EQ(problems::Describe({"a\x1b"
                                  "b",
                                  1, std::string("c\0d", 3)}),
              "a\\eb:1: c\\x00d");
    EXPECT_EQ(std::string(problems::ProblemError("f", "gone").what()), "f: gone");
}

}  // namespace
}  // namespace text
