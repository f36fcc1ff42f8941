/*
 * Shows text with its control and direction codes as escapes. VisibleControls, VisibleText and
 * QuotedText all go through Visible, which walks the bytes with DecodeAt and takes two settings:
 * whether a backslash is doubled and whether characters beyond ASCII are escaped. EscapeLength
 * gives the length of such an escape without building it, so it has to change together with
 * Visible. The list functions join items into one text, and the locale functions choose a Charset
 * from the environment.
 */
#include "base/text/visible_text.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "base/text/utf8.h"

namespace text {
namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

constexpr char32_t kArabicLetterMark = 0x061C;

// Kept in ascending order: IsDisplayCode takes the last entry's end as the highest display code.
// It also answers early for 0xA0 up to the letter mark, so a range added there would need that
// shortcut changed too.
constexpr CodeRange kDisplayCodes[] = {
    {0x00, 0x1F},                            // C0
    {0x7F, 0x9F},                            // DEL and C1
    {kArabicLetterMark, kArabicLetterMark},  // the Arabic letter mark
    {0x200E, 0x200F},                        // the left-to-right and right-to-left marks
    {0x2028, 0x2029},                        // the line and paragraph separators
    {0x202A, 0x202E},                        // embeddings and overrides
    {0x2066, 0x2069},                        // isolates
};

constexpr unsigned char kEscape = 0x1B;
constexpr std::size_t kNamedLength = 2;  // \t
constexpr std::size_t kHexLength = 4;    // \xHH

bool HasNamedEscape(unsigned char byte) { return byte == '\t' || byte == '\n' || byte == '\r' || byte == kEscape; }

void AppendHex(std::string& out, unsigned char byte) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
    out += escaped;
}

// Tab, newline, carriage return and escape have escapes of their own.
void AppendControl(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case kEscape: out += "\\e"; return;
        default: AppendHex(out, byte);
    }
}

std::string Visible(std::string_view text, bool backslash, Charset charset) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Printable ASCII, most of every text, is shown as it is.
        const auto lead = static_cast<unsigned char>(text[at]);
        // A backslash leaves this shortcut when it is to be doubled, and reaches the branch for it
        // further down.
        if (lead >= ' ' && lead < 0x7F && !(backslash && lead == '\\')) {
            out += text[at++];
            continue;
        }
        const Decoded decoded = DecodeAt(text, at);
        const std::string_view bytes = text.substr(at, decoded.length);
        at += decoded.length;
        if (!decoded.valid) {
            AppendHex(out, static_cast<unsigned char>(bytes.front()));
        } else if (decoded.length == 1 && IsDisplayCode(decoded.code)) {
            // One-byte display codes are C0 and DEL. C1 codes take two bytes in UTF-8, so they go
            // to the next branch.
            AppendControl(out, static_cast<unsigned char>(bytes.front()));
        } else if (decoded.length > 1 && (charset == Charset::Ascii || IsDisplayCode(decoded.code))) {
            // Escaped byte by byte, not as a code point: U+200E becomes \xE2\x80\x8E.
            for (const char byte : bytes) AppendHex(out, static_cast<unsigned char>(byte));
        } else if (backslash && decoded.code == '\\') {
            out += "\\\\";
        } else {
            out += bytes;
        }
    }
    return out;
}

bool IsUtf8Name(std::string_view codeset) {
    // Case and hyphens are dropped, so "UTF-8" and "utf8" both match.
    std::string folded;
    for (const char c : codeset)
        if (c != '-') folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return folded == "utf8";
}

}  // namespace

bool IsDisplayCode(char32_t code) {
    // Most letters of most scripts lie between C1 and the letter mark, or past the isolates.
    if ((code >= 0xA0 && code < kArabicLetterMark) || code > std::rbegin(kDisplayCodes)->last) return false;
    for (const CodeRange& range : kDisplayCodes)
        if (code >= range.first && code <= range.last) return true;
    return false;
}

// Meant for a character that Visible escapes; it doesn't check that. A tab gives 2, a stray byte 4
// and the three bytes of U+200E 12.
std::size_t EscapeLength(std::string_view character) {
    if (character.size() == 1 && HasNamedEscape(static_cast<unsigned char>(character.front()))) return kNamedLength;
    return kHexLength * character.size();
}

std::string VisibleControls(std::string_view text, Charset charset) { return Visible(text, false, charset); }

std::string VisibleText(std::string_view text) { return Visible(text, true, Charset::Utf8); }

std::string QuotedText(std::string_view text, Charset charset) {
    std::string quoted = "\"";
    // Quotes are escaped after Visible has doubled the backslashes, or the backslash added here
    // would be doubled as well: a"\b becomes "a\"\\b".
    for (const char c : Visible(text, true, charset)) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string ListedItems(const std::vector<std::string>& items, std::size_t most,
                        const std::function<std::string(const std::string&)>& show) {
    std::string list;
    for (std::size_t i = 0; i < items.size() && i < most; ++i) {
        if (i > 0) list += ", ";
        // An empty show leaves the items as they are, with no escaping.
        list += show ? show(items[i]) : items[i];
    }
    // Five items with a most of 3 end in " and 2 more".
    if (items.size() > most) list += " and " + std::to_string(items.size() - most) + " more";
    return list;
}

std::string ListedQuoted(const std::vector<std::string>& items, std::size_t most) {
    return ListedItems(items, most, [](const std::string& item) { return QuotedText(item); });
}

Charset CharsetOfLocale(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return Charset::Ascii;
    // In "de_DE.UTF-8@euro" the dot is at 5 and the @ at 11, which leaves the 5 characters
    // "UTF-8". Without an @, find gives npos, the count becomes huge and substr stops at the end.
    const std::string_view codeset = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    return IsUtf8Name(codeset) ? Charset::Utf8 : Charset::Ascii;
}

Charset LocaleCharset() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty decides, even when it names no UTF-8
        // codeset; the later ones are then not looked at.
        if (value != nullptr && *value != '\0') return CharsetOfLocale(value);
    }
    return Charset::Ascii;
}

}  // namespace text
