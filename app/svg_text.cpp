#include "app/svg_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace app {
namespace {

constexpr const char* kEllipsis = "\u2026";

char32_t CodePointAt(const std::string& text, std::size_t at, std::size_t length) {
    if (length <= 1) return static_cast<unsigned char>(text[at]);
    constexpr std::array<unsigned, 5> kLeadBits{0, 0, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<unsigned char>(text[at]) & kLeadBits[length];
    for (std::size_t next = 1; next < length; ++next)
        code = (code << 6) | (static_cast<unsigned char>(text[at + next]) & 0x3F);
    return code;
}

// The length of the well-formed UTF-8 character at at; 0 for a broken byte. Well formed is what
// an XML reader asks, which refuses a whole picture for one broken byte: no overlong form, no
// surrogate, nothing past U+10FFFF (the window's rule too).
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC0 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 0;
    if (length == 0 || length > text.size() - at) return 0;
    for (std::size_t next = 1; next < length; ++next)
        if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return 0;
    constexpr std::array<char32_t, 5> kLeast{0, 0, 0x80, 0x800, 0x10000};  // below: an overlong form
    const char32_t code = CodePointAt(text, at, length);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < kLeast[length] || code > 0x10FFFF || surrogate ? 0 : length;
}

// A broken byte counts as one character of one byte.
std::size_t StepAt(const std::string& text, std::size_t at) {
    const std::size_t length = Utf8Length(text, at);
    return length == 0 ? 1 : length;
}

// XML 1.0 carries no control character but tab, newline and carriage return, and not U+FFFE or
// U+FFFF; tab and carriage return show as '?' all the same, a newline only where asked for.
bool XmlAllows(char32_t code, bool keepNewlines) {
    if (code < ' ') return keepNewlines && code == '\n';
    return code != 0xFFFE && code != 0xFFFF;
}

// The blocks of East Asian wide and fullwidth characters (Hangul, the CJK blocks, fullwidth forms
// and the supplementary ideographic planes).
bool IsWide(char32_t code) {
    constexpr std::array<std::pair<char32_t, char32_t>, 8> kWide{{{0x1100, 0x115F},
                                                                  {0x2E80, 0xA4CF},
                                                                  {0xAC00, 0xD7A3},
                                                                  {0xF900, 0xFAFF},
                                                                  {0xFE30, 0xFE4F},
                                                                  {0xFF00, 0xFF60},
                                                                  {0xFFE0, 0xFFE6},
                                                                  {0x20000, 0x3FFFD}}};
    for (const auto& [from, to] : kWide)
        if (code >= from && code <= to) return true;
    return false;
}

}  // namespace

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string XmlText(const std::string& text, bool keepNewlines) {
    std::string escaped;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Length(text, at);
        const char c = text[at];
        if (length == 0 || !XmlAllows(CodePointAt(text, at, length), keepNewlines)) {
            escaped += '?';
            at += std::max<std::size_t>(length, 1);
            continue;
        }
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped.append(text, at, length);
        }
        at += length;
    }
    return escaped;
}

std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += StepAt(text, at)) ++count;
    return count;
}

std::size_t ColumnCount(const std::string& text) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size(); at += StepAt(text, at))
        columns += IsWide(CodePointAt(text, at, Utf8Length(text, at))) ? 2 : 1;
    return columns;
}

std::string Shortened(const std::string& text, std::size_t most) {
    if (most == 0 || CharacterCount(text) <= most) return text;
    std::size_t at = 0;
    for (std::size_t kept = 0; kept + 1 < most; ++kept) at += StepAt(text, at);
    return text.substr(0, at) + kEllipsis;
}

}  // namespace app
