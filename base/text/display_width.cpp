#include "base/text/display_width.h"

#include <algorithm>
#include <iterator>

#include "base/text/utf8.h"

namespace text {
namespace {

struct WidthRun {
    char32_t first;
    char32_t last;
    int width;
};

// Every code point of width 0 or 2, in runs; the others are 1.
constexpr WidthRun kWidthRuns[] = {
#include "base/text/width_ranges.inc"
};

}  // namespace

int CodePointWidth(char32_t code) {
    if (IsDisplayCode(code)) return -1;
    const auto run = std::upper_bound(std::begin(kWidthRuns), std::end(kWidthRuns), code,
                                      [](char32_t value, const WidthRun& r) { return value < r.first; });
    if (run == std::begin(kWidthRuns)) return 1;
    const WidthRun& found = *std::prev(run);
    return code <= found.last ? found.width : 1;
}

namespace {

// The cells of the one code point or broken byte at `at` as shown, and the bytes it takes. An
// escape is ASCII, a cell a byte.
int WidthAt(std::string_view text, std::size_t at, Charset charset, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead >= ' ' && lead < 0x7F) return 1;
    const Decoded decoded = DecodeAt(text, at);
    length = decoded.length;
    const int width = decoded.valid ? CodePointWidth(decoded.code) : -1;
    if (width < 0 || (charset == Charset::Ascii && decoded.length > 1))
        return static_cast<int>(EscapeLength(text.substr(at, length)));
    return width;
}

std::string_view CutMark(Charset charset) { return charset == Charset::Ascii ? kAsciiCutMark : kCutMark; }

}  // namespace

int TextWidth(std::string_view text, Charset charset) {
    int cells = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) cells += WidthAt(text, at, charset, length);
    return cells;
}

std::size_t NextCharacter(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    const Decoded first = DecodeAt(text, at);
    at += first.length;
    if (!first.valid) return at;
    while (at < text.size()) {
        const Decoded next = DecodeAt(text, at);
        if (!next.valid || CodePointWidth(next.code) != 0) break;
        at += next.length;
    }
    return at;
}

std::size_t PreviousCharacter(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    // Characters are found from the start: the bytes alone cannot say where one began.
    std::size_t previous = 0;
    for (std::size_t next = 0; next < at; next = NextCharacter(text, next)) previous = next;
    return previous;
}

std::size_t StartThatFits(std::string_view text, int cells, Charset charset) {
    std::size_t end = 0;
    int used = 0;
    while (end < text.size()) {
        const std::size_t next = NextCharacter(text, end);
        used += TextWidth(text.substr(end, next - end), charset);
        if (used > cells) break;
        end = next;
    }
    return end;
}

std::size_t EndThatFits(std::string_view text, int cells, Charset charset) {
    // Found from the start, where characters are told apart, in one pass: the cells of the rest
    // shrink character by character until it fits. Stepping back from the end would find each
    // character's start from the start again.
    int rest = TextWidth(text, charset);
    std::size_t begin = 0;
    while (begin < text.size() && rest > cells) {
        const std::size_t next = NextCharacter(text, begin);
        rest -= TextWidth(text.substr(begin, next - begin), charset);
        begin = next;
    }
    return begin;
}

std::string CutAtTheEnd(std::string_view text, int cells, Charset charset) {
    if (TextWidth(text, charset) <= cells) return VisibleControls(text, charset);
    if (cells <= 0) return {};
    return VisibleControls(text.substr(0, StartThatFits(text, cells - 1, charset)), charset) +
           std::string(CutMark(charset));
}

std::string CutInTheMiddle(std::string_view text, int cells, Charset charset) {
    if (TextWidth(text, charset) <= cells) return VisibleControls(text, charset);
    if (cells <= 0) return {};
    const int kept = cells - 1;
    const std::string_view start = text.substr(0, StartThatFits(text, kept - kept / 2, charset));
    const std::string_view rest = text.substr(start.size());
    const std::string_view end = rest.substr(EndThatFits(rest, kept - TextWidth(start, charset), charset));
    return VisibleControls(start, charset) + std::string(CutMark(charset)) + VisibleControls(end, charset);
}

}  // namespace text
