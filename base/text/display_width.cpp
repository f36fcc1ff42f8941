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

constexpr char32_t kDelete = 0x7F;
constexpr char32_t kLastC1 = 0x9F;

}  // namespace

int CodePointWidth(char32_t code) {
    if (code < ' ' || (code >= kDelete && code <= kLastC1)) return -1;
    const auto run = std::upper_bound(std::begin(kWidthRuns), std::end(kWidthRuns), code,
                                      [](char32_t value, const WidthRun& r) { return value < r.first; });
    if (run == std::begin(kWidthRuns)) return 1;
    const WidthRun& found = *std::prev(run);
    return code <= found.last ? found.width : 1;
}

namespace {

// The cells of the one code point or broken byte at `at`.
int WidthAt(std::string_view text, std::size_t at, std::size_t& length) {
    const Decoded decoded = DecodeAt(text, at);
    length = decoded.length;
    if (!decoded.valid) return 1;
    const int width = CodePointWidth(decoded.code);
    return width < 0 ? 1 : width;
}

}  // namespace

int TextWidth(std::string_view text) {
    int cells = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) cells += WidthAt(text, at, length);
    return cells;
}

std::size_t NextCharacter(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    std::size_t length = 0;
    const bool valid = DecodeAt(text, at).valid;
    WidthAt(text, at, length);
    at += length;
    if (!valid) return at;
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

std::size_t StartThatFits(std::string_view text, int cells) {
    std::size_t end = 0;
    int used = 0;
    while (end < text.size()) {
        const std::size_t next = NextCharacter(text, end);
        used += TextWidth(text.substr(end, next - end));
        if (used > cells) break;
        end = next;
    }
    return end;
}

std::size_t EndThatFits(std::string_view text, int cells) {
    std::size_t begin = text.size();
    int used = 0;
    while (begin > 0) {
        const std::size_t previous = PreviousCharacter(text, begin);
        used += TextWidth(text.substr(previous, begin - previous));
        if (used > cells) break;
        begin = previous;
    }
    return begin;
}

std::string CutAtTheEnd(std::string_view text, int cells) {
    if (TextWidth(text) <= cells) return std::string(text);
    if (cells <= 0) return {};
    return std::string(text.substr(0, StartThatFits(text, cells - 1))) + std::string(kCutMark);
}

std::string CutInTheMiddle(std::string_view text, int cells) {
    if (TextWidth(text) <= cells) return std::string(text);
    if (cells <= 0) return {};
    const int kept = cells - 1;
    const std::size_t startEnd = StartThatFits(text, kept - kept / 2);
    const std::string_view rest = text.substr(startEnd);
    const int startCells = TextWidth(text.substr(0, startEnd));
    return std::string(text.substr(0, startEnd)) + std::string(kCutMark) +
           std::string(rest.substr(EndThatFits(rest, kept - startCells)));
}

}  // namespace text
