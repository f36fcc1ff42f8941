// Texts as the drawing lays them out: UTF-8, each character in the cells a terminal gives it
// (base/text: two for East Asian wide characters, none for combining marks). Names are 8-bit
// texts from the mesh or typed by the user; a control character (which would break the drawing's
// lines, or reach the terminal as a code) and a byte that is not part of well-formed UTF-8 are
// drawn as their escapes (\t, \e, \xHH), as every other place that shows such a text does.
#pragma once

#include <string>

namespace kx::detail {

// Marks a text cut to fit its cell.
inline constexpr const char* kCutMark = "\u2026";  // …

// The text with every byte that cannot be drawn as its escape. A backslash stays itself, so that a
// field shows what was typed.
std::string Printable(const std::string& text);
// The cells a printable text takes.
int CellCount(const std::string& printable);
// The printable text in exactly `width` cells: padded with spaces, or cut and ended with "…" (and
// a space where a wide character would straddle the edge).
std::string Fitted(const std::string& printable, int width);

}  // namespace kx::detail
