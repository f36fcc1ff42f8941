// Texts as the drawing lays them out: UTF-8, each character in the cells a terminal gives it
// (base/text: two for East Asian wide characters, none for combining marks). Names are 8-bit
// texts from the mesh or typed by the user, shown by base/text/visible_text.h's one rule: a
// display code (which would break the drawing's lines, reach the terminal as a code or reorder
// what is shown) and a byte that is not part of well-formed UTF-8 are drawn as their escapes
// (\t, \e, \xHH), as every other place that shows such a text does. In an ASCII drawing (for a
// terminal whose locale is not UTF-8) every byte of a text beyond ASCII is escaped too, and the
// drawing's own characters are drawn with ASCII ones.
#pragma once

#include <string>

#include "base/text/visible_text.h"

namespace kx::detail {

// Marks a text cut to fit its cell.
inline constexpr const char* kCutMark = "\u2026";  // …

// How texts are shown: UTF-8 unless the drawing was set to ASCII.
void SetDrawingCharset(text::Charset charset);

// The text with every byte that cannot be drawn as its escape. A backslash stays itself, so that a
// field shows what was typed.
std::string Printable(const std::string& text);
// The text printable and cut to `cells` cells, at its end or keeping its start and its end; the cut
// falls between the text's characters, never inside an escape.
std::string PrintableCut(const std::string& text, int cells, bool inTheMiddle);
// The cells a printable text takes, and the cells a text takes once it is printable.
int CellCount(const std::string& printable);
int PrintableCells(const std::string& text);
// The printable text in exactly `width` cells: padded with spaces, or cut and ended with "…" (and
// a space where a wide character would straddle the edge).
std::string Fitted(const std::string& printable, int width);
// The drawing as the drawing charset shows it: in ASCII, each of its own characters as the ASCII
// one it is drawn with there.
std::string InDrawingCharset(std::string drawing);
// That ASCII character, 0 for a character that is none of the drawing's own.
char AsciiOfDrawing(char32_t character);

}  // namespace kx::detail
