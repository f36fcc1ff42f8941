/*
 * Checks that cutting a text with EndOfLine and numbering its bytes with LineAt agree on LF, CR
 * and CR LF, and that only a whole byte order mark at the start is dropped.
 */
#include "base/files/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace files {
namespace {

std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> lines;
    // Stops once next reaches the size, so a line end that closes the text adds no empty line:
    // "a\r\n" gives just "a".
    for (std::size_t at = 0; at < text.size();) {
        const LineEnd line = EndOfLine(text, at);
        lines.emplace_back(text.substr(at, line.end - at));
        at = line.next;
    }
    return lines;
}

struct Lines {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    int lineOfLastByte;
};

const Lines kLines[] = {
    {"LineFeeds", "a\nb\nc", {"a", "b", "c"}, 3},
    {"CarriageReturnsAlone", "a\rb\r\rc", {"a", "b", "", "c"}, 4},
    {"CrLf", "a\r\nb\r\n\r\nc", {"a", "b", "", "c"}, 4},
    {"Mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}, 4},
    {"EndingInALineEnd", "a\r\n", {"a"}, 1},
};

class TextLines : public testing::TestWithParam<Lines> {};

TEST_P(TextLines, CountAsTheyAreSplit) {
    EXPECT_EQ(Split(GetParam().text), GetParam().lines);
    // The size less one would wrap round for an empty text, so each row needs at least one byte.
    EXPECT_EQ(LineAt(GetParam().text, GetParam().text.size() - 1), GetParam().lineOfLastByte);
    EXPECT_EQ(LineAt(GetParam().text, 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, TextLines, testing::ValuesIn(kLines),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ByteOrderMark, IsNoPartOfTheText) {
    EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB\xBFrows"), "rows");
    EXPECT_EQ(WithoutByteOrderMark("rows\xEF\xBB\xBF"), "rows\xEF\xBB\xBF");
    EXPECT_EQ(WithoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
}

}  // namespace
}  // namespace files
