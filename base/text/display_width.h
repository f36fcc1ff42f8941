// How many cells of a monospaced terminal a text takes, and texts cut to a number of cells
// between characters. The widths come from a table made at build time from Unicode's East Asian
// Width data (Debian's unicode-data), so that every build, the PE32 one without wcwidth too,
// answers the same: East Asian wide and fullwidth characters take two cells, combining marks and
// other zero-width characters none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text/visible_text.h"

namespace text {

// -1 for a display code (base/text/visible_text.h: a control character, a bidirectional control,
// a line or paragraph separator), which is never shown as itself; else 0, 1 or 2.
int CodePointWidth(char32_t code);

// The cells a text takes as VisibleControls shows it in the charset: a display code, a byte that
// is not UTF-8 and (in Ascii) every byte beyond ASCII count the cells of their escapes, so that a
// text measures the same before and after it is shown.
int TextWidth(std::string_view text, Charset charset = Charset::Utf8);

// A character here is a code point with the zero-width code points after it (a letter and its
// combining accents), or one byte that is not UTF-8: what the cursor steps over and what a cut
// keeps whole. Where the character at `at` ends, and where the one before `at` begins.
std::size_t NextCharacter(std::string_view text, std::size_t at);
std::size_t PreviousCharacter(std::string_view text, std::size_t at);

// The length in bytes of the longest start of the text that fits in `cells` cells as shown, and
// the byte where the longest end that fits begins.
std::size_t StartThatFits(std::string_view text, int cells, Charset charset = Charset::Utf8);
std::size_t EndThatFits(std::string_view text, int cells, Charset charset = Charset::Utf8);

inline constexpr std::string_view kCutMark = "\u2026";  // …, one cell
inline constexpr std::string_view kAsciiCutMark = "~";

// The text as VisibleControls shows it in the charset, whole when it fits in `cells` cells; else
// cut to at most that many, ending in the cut mark (CutAtTheEnd) or keeping its start and its end
// around it, the start the larger half (CutInTheMiddle), so that names that differ only at their
// end still differ. The cut falls between the text's own characters, never inside an escape; a
// wide character or an escape that would straddle the limit is left out, so the result may be
// short of it.
std::string CutAtTheEnd(std::string_view text, int cells, Charset charset = Charset::Utf8);
std::string CutInTheMiddle(std::string_view text, int cells, Charset charset = Charset::Utf8);

}  // namespace text
