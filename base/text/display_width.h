// How many cells of a monospaced terminal a text takes, and texts cut to a number of cells
// between characters. The widths come from a table made at build time from Unicode's East Asian
// Width data (Debian's unicode-data), so that every build, the PE32 one without wcwidth too,
// answers the same: East Asian wide and fullwidth characters take two cells, combining marks and
// other zero-width characters none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// -1 for a control character (C0, DEL, C1), as wcwidth answers; else 0, 1 or 2.
int CodePointWidth(char32_t code);

// The cells a text takes. A control character or a byte that is not UTF-8 counts one cell: the
// callers show such bytes as escapes before they measure.
int TextWidth(std::string_view text);

// A character here is a code point with the zero-width code points after it (a letter and its
// combining accents), or one byte that is not UTF-8: what the cursor steps over and what a cut
// keeps whole. Where the character at `at` ends, and where the one before `at` begins.
std::size_t NextCharacter(std::string_view text, std::size_t at);
std::size_t PreviousCharacter(std::string_view text, std::size_t at);

// The length in bytes of the longest start of the text that fits in `cells` cells, and the byte
// where the longest end that fits begins.
std::size_t StartThatFits(std::string_view text, int cells);
std::size_t EndThatFits(std::string_view text, int cells);

inline constexpr std::string_view kCutMark = "\u2026";  // …, one cell

// The text whole when it fits in `cells` cells; else cut to at most that many, ending in "…"
// (CutAtTheEnd) or keeping its start and its end around it, the start the larger half
// (CutInTheMiddle), so that names that differ only at their end still differ. A wide character
// that would straddle the limit is left out, so the result may be a cell short.
std::string CutAtTheEnd(std::string_view text, int cells);
std::string CutInTheMiddle(std::string_view text, int cells);

}  // namespace text
