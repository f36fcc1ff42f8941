// Texts as the picture writes them: numbers with a fixed number of decimals, and mesh texts shown by
// base/text/visible_text.h's one rule (display codes and broken bytes as their escapes), made safe
// for XML and measured in characters, whatever bytes a mesh file carries (names are cut to their
// labels by base/text's CutInTheMiddle, which shows them by the same rule).
#pragma once

#include <cstddef>
#include <string>

namespace app {

std::string Number(double value);

// The text shown, XML's markup characters escaped; the two characters XML cannot carry that are no
// display code (U+FFFE, U+FFFF) show as '?'. A newline is kept when keepNewlines says so (a hover
// text of several lines, whose own texts are shown already).
std::string XmlText(const std::string& text, bool keepNewlines = false);

// How many characters the text shows, an escape counting its characters.
std::size_t CharacterCount(const std::string& text);
// How many cells of a monospaced face it takes: East Asian wide characters take two, combining
// marks none.
std::size_t ColumnCount(const std::string& text);

}  // namespace app
