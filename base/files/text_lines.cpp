/*
 * Finds line ends by scanning bytes, keeping nothing between calls; passing each result's next as
 * the following `at` walks a text.
 */
#include "base/files/text_lines.h"

#include <algorithm>

namespace files {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return text;
}

int LineAt(std::string_view text, std::size_t offset) {
    const std::size_t stop = std::min(offset, text.size());
    int line = 1;
    for (std::size_t at = 0; at < stop; ++at) {
        // "\r\n" ends its line at the "\n", so a CR directly before a LF counts nothing.
        if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) ++line;
    }
    return line;
}

LineEnd EndOfLine(std::string_view text, std::size_t at) {
    // With no line end left, find_first_of gives npos, which min turns into the text's size.
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    if (end == text.size()) return {end, end};
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    return {end, end + (crlf ? 2 : 1)};
}

}  // namespace files
