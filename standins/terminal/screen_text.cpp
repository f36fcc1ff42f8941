#include "standins/terminal/screen_text.h"

#include "base/text/display_width.h"
#include "base/text/utf8.h"
#include "standins/kxtools3/driver.h"

namespace term {
namespace {

constexpr wchar_t kUnknown = L'?';

constexpr char32_t kUnsavedDot = U'\u25cf';  // ● the mesh has changes

// The drawing's own characters as the toolkit draws them in ASCII, and the status line's dot;
// anything else outside ASCII (texts are shown escaped before they get here) shows as '?' in each
// of its cells.
void AppendAscii(std::wstring& shown, char32_t code) {
    if (code < 0x80) {
        shown += static_cast<wchar_t>(code);
        return;
    }
    if (code == kUnsavedDot) {
        shown += L'*';
        return;
    }
    if (const char ascii = kx::AsciiOfDrawing(code)) {
        shown += static_cast<wchar_t>(ascii);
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
