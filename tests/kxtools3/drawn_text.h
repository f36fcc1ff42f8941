// Reading the toolkit's text drawing back in the tests: its lines, and its cells, since the
// drawing is UTF-8 with one character a cell, as the layout counts them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace kxtools3_test {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline bool StartsACell(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

inline std::size_t Cells(const std::string& text) {
    std::size_t cells = 0;
    for (const char c : text) cells += StartsACell(c) ? 1 : 0;
    return cells;
}

// The cells [from, to) of a line.
inline std::string Span(const std::string& line, std::size_t from, std::size_t to = std::string::npos) {
    std::string span;
    std::size_t cell = 0;
    for (const char c : line) {
        if (StartsACell(c)) ++cell;
        if (cell > from && cell <= to) span += c;
    }
    return span;
}

}  // namespace kxtools3_test
