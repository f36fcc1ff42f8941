// Texts as the picture writes them: numbers with a fixed number of decimals, and mesh texts made
// safe for XML and measured in characters, whatever bytes a mesh file carries (names are cut to
// their labels by base/text's CutInTheMiddle).
#pragma once

#include <cstddef>
#include <string>

namespace app {

std::string Number(double value);

// Bytes that are not well-formed UTF-8, and characters XML cannot carry, show as '?';
// newline is kept when keepNewlines says so (a hover text of several lines).
std::string XmlText(const std::string& text, bool keepNewlines = false);

// How many characters the text shows, each broken byte counting as the one '?' it shows as.
std::size_t CharacterCount(const std::string& text);
// How many cells of a monospaced face it takes: East Asian wide characters take two, combining
// marks none.
std::size_t ColumnCount(const std::string& text);

}  // namespace app
