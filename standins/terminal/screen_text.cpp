#include "standins/terminal/screen_text.h"

#include "base/text/display_width.h"
#include "base/text/utf8.h"

namespace term {
namespace {

constexpr wchar_t kUnknown = L'?';

struct Fallback {
    char32_t character;
    wchar_t ascii;
};

// The drawing's own characters; anything else outside ASCII shows as '?' in each of its cells. An
// open row and a leaf, whose marker is a line, are told apart: 'v' and '>' for open and closed.
constexpr Fallback kFallbacks[] = {
    {U'\u2502', L'|'},  // │ a guide line going on
    {U'\u251c', L'|'},  // ├ a row with siblings below
    {U'\u2514', L'`'},  // └ the last row of its list
    {U'\u2500', L'-'},  // ─
    {U'\u25be', L'v'},  // ▾ open
    {U'\u25b8', L'>'},  // ▸ closed
    {U'\u2026', L'~'},  // … cut
    {U'\u25cf', L'*'},  // ● the mesh has changes
};

void AppendAscii(std::wstring& shown, char32_t code) {
    if (code < 0x80) {
        shown += static_cast<wchar_t>(code);
        return;
    }
    for (const Fallback& fallback : kFallbacks)
        if (fallback.character == code) {
            shown += fallback.ascii;
            return;
        }
    // As many cells as the character takes, so that the columns stay where they are.
    shown.append(static_cast<std::size_t>(std::max(0, text::CodePointWidth(code))), kUnknown);
}

}  // namespace

std::wstring ScreenText(std::string_view utf8, bool unicode) {
    std::wstring shown;
    for (std::size_t at = 0; at < utf8.size();) {
        const text::Decoded decoded = text::DecodeAt(utf8, at);
        at += decoded.length;
        // The drawing is well-formed UTF-8, but what the user types into a field need not be.
        const char32_t code = decoded.valid ? decoded.code : kUnknown;
        if (unicode) shown += static_cast<wchar_t>(code);
        else AppendAscii(shown, code);
    }
    return shown;
}

int ScreenCells(wchar_t character) { return text::CodePointWidth(static_cast<char32_t>(character)); }

}  // namespace term
