#include "base/text/visible_text.h"

#include <cstdio>

#include "base/text/utf8.h"

namespace text {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;  // U+0080 to U+009F, the C1 controls, begin with it
constexpr unsigned char kC1Last = 0x9F;

void AppendHex(std::string& out, unsigned char byte) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
    out += escaped;
}

// Appends the control character's escape; false when the byte is no control character.
bool AppendControl(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\t': out += "\\t"; return true;
        case '\n': out += "\\n"; return true;
        case '\r': out += "\\r"; return true;
        case kEscape: out += "\\e"; return true;
        default: break;
    }
    if (byte >= ' ' && byte != kDelete) return false;
    AppendHex(out, byte);
    return true;
}

std::string Visible(std::string_view text, bool backslash) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = text::SequenceLength(text, at);
        const auto byte = static_cast<unsigned char>(text[at]);
        const bool c1 = length == 2 && byte == kC1Lead && static_cast<unsigned char>(text[at + 1]) <= kC1Last;
        if (length == 0 || c1) {
            for (std::size_t i = 0; i < (c1 ? 2u : 1u); ++i) AppendHex(out, static_cast<unsigned char>(text[at + i]));
            at += c1 ? 2 : 1;
        } else if (length == 1) {
            if (backslash && byte == '\\') out += "\\\\";
            else if (!AppendControl(out, byte)) out += text[at];
            ++at;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

}  // namespace

std::string VisibleControls(std::string_view text) { return Visible(text, false); }

std::string VisibleText(std::string_view text) { return Visible(text, true); }

std::string QuotedText(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : VisibleText(text)) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace text
