// Reading the toolkit's text drawing back in the tests: its lines, and its cells as the layout
// counts them, East Asian wide characters two, combining marks none.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "base/text/display_width.h"

namespace kxtools3_test {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The cells a drawn text takes, as the terminal shows it.
inline std::size_t Cells(const std::string& text) { return static_cast<std::size_t>(text::TextWidth(text)); }

// The characters that begin in cells [from, to) of a line.
inline std::string Span(const std::string& line, std::size_t from, std::size_t to = std::string::npos) {
    std::string span;
    std::size_t cell = 0;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t next = text::NextCharacter(line, at);
        if (cell >= from && cell < to) span.append(line, at, next - at);
        cell += Cells(line.substr(at, next - at));
        at = next;
    }
    return span;
}

}  // namespace kxtools3_test
