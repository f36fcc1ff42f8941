#include "platform/terminal/screen_text.h"

namespace term {
namespace {

constexpr wchar_t kUnknown = L'?';

struct Fallback {
    char32_t character;
    wchar_t ascii;
};

// The drawing's own characters; anything else outside ASCII shows as '?'.
constexpr Fallback kFallbacks[] = {
    {U'\u2502', L'|'},  // │ a guide line going on
    {U'\u251c', L'|'},  // ├ a row with siblings below
    {U'\u2514', L'`'},  // └ the last row of its list
    {U'\u2500', L'-'},  // ─
    {U'\u25be', L'-'},  // ▾ open
    {U'\u25b8', L'+'},  // ▸ closed
    {U'\u2026', L'~'},  // … cut
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character at `at` and moves past it. The drawing is well-formed UTF-8, but what the
// user types into a field need not be: a byte that starts no whole character is kUnknown.
char32_t Decode(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    const std::size_t more = lead >= 0xC2 && lead <= 0xDF   ? 1
                             : lead >= 0xE0 && lead <= 0xEF ? 2
                             : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                            : 0;
    if (more == 0 || at + more > text.size()) return kUnknown;
    char32_t code = lead & (0x3F >> more);
    for (std::size_t i = 0; i < more; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(byte)) return kUnknown;
        code = (code << 6) | (byte & 0x3F);
    }
    at += more;
    return code;
}

wchar_t Ascii(char32_t code) {
    if (code < 0x80) return static_cast<wchar_t>(code);
    for (const Fallback& fallback : kFallbacks)
        if (fallback.character == code) return fallback.ascii;
    return kUnknown;
}

}  // namespace

std::wstring ScreenText(std::string_view utf8, bool unicode) {
    std::wstring shown;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t code = Decode(utf8, at);
        shown += unicode ? static_cast<wchar_t>(code) : Ascii(code);
    }
    return shown;
}

}  // namespace term
