#include "standins/kxtools3/text_cells.h"

#include <algorithm>

#include "base/text/display_width.h"
#include "base/text/utf8.h"

namespace kx::detail {
namespace {

text::Charset g_charset = text::Charset::Utf8;

struct AsciiForm {
    char32_t character;
    char ascii;
};

// An open row and a leaf, whose marker is a line, are told apart: 'v' and '>' for open and closed.
constexpr AsciiForm kAsciiForms[] = {
    {U'\u2502', '|'},  // │ a guide line going on
    {U'\u251c', '|'},  // ├ a row with siblings below
    {U'\u2514', '`'},  // └ the last row of its list
    {U'\u2500', '-'},  // ─
    {U'\u25be', 'v'},  // ▾ open
    {U'\u25b8', '>'},  // ▸ closed
    {U'\u2026', '~'},  // … cut
};

}  // namespace

void SetDrawingCharset(text::Charset charset) { g_charset = charset; }

std::string Printable(const std::string& text) { return text::VisibleControls(text, g_charset); }

std::string PrintableCut(const std::string& text, int cells, bool inTheMiddle) {
    return inTheMiddle ? text::CutInTheMiddle(text, cells, g_charset) : text::CutAtTheEnd(text, cells, g_charset);
}

int CellCount(const std::string& printable) { return text::TextWidth(printable); }

// A name of printable ASCII, as most are, takes a cell a byte in either charset: a window's read
// of 100,000 rows counts every name's cells.
int PrintableCells(const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
    return plain ? static_cast<int>(text.size()) : text::TextWidth(text, g_charset);
}

std::string Fitted(const std::string& printable, int width) {
    if (width <= 0) return {};
    const std::string fitted = text::CutAtTheEnd(printable, width);
    return fitted + std::string(static_cast<std::size_t>(width - CellCount(fitted)), ' ');
}

char AsciiOfDrawing(char32_t character) {
    for (const AsciiForm& form : kAsciiForms)
        if (form.character == character) return form.ascii;
    return 0;
}

std::string InDrawingCharset(std::string drawing) {
    if (g_charset == text::Charset::Utf8) return drawing;
    std::string ascii;
    ascii.reserve(drawing.size());
    for (std::size_t at = 0; at < drawing.size();) {
        const text::Decoded decoded = text::DecodeAt(drawing, at);
        at += decoded.length;
        // What the texts hold beyond ASCII is escaped already: only the drawing's own are left.
        const char form = decoded.code < 0x80 ? static_cast<char>(decoded.code) : AsciiOfDrawing(decoded.code);
        ascii += form != 0 ? form : '?';
    }
    return ascii;
}

}  // namespace kx::detail
