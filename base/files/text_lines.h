// Lines of a text file as a person counts them, whatever wrote the file: a line ends at "\n",
// "\r\n" or a lone "\r", and a UTF-8 byte-order mark at the start is no part of the first line.
#pragma once

#include <cstddef>
#include <string_view>

namespace files {

// The text without its byte-order mark, if it has one.
std::string_view WithoutByteOrderMark(std::string_view text);
// The 1-based line holding the byte at the offset (the end of the text is on the last line).
int LineAt(std::string_view text, std::size_t offset);
// The offset where the line starting at `at` ends (its line end, or the end of the text), and the
// offset where the next line begins.
struct LineEnd {
    std::size_t end;
    std::size_t next;
};
LineEnd EndOfLine(std::string_view text, std::size_t at);

}  // namespace files
