#include "app/svg_text.h"

#include <algorithm>
#include <cstdio>

#include "base/text/display_width.h"
#include "base/text/utf8.h"

namespace app {
namespace {

// A broken byte counts as one character of one byte. The picture takes UTF-8 by the window's own
// rule (no overlong forms, no surrogates): an XML reader refuses a whole picture for one such byte.
std::size_t StepAt(const std::string& text, std::size_t at) { return text::DecodeAt(text, at).length; }

// XML 1.0 carries no control character but tab, newline and carriage return, and not U+FFFE or
// U+FFFF; tab and carriage return show as '?' all the same, a newline only where asked for.
bool XmlAllows(char32_t code, bool keepNewlines) {
    if (code < ' ') return keepNewlines && code == '\n';
    return code != 0xFFFE && code != 0xFFFF;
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
        const text::Decoded decoded = text::DecodeAt(text, at);
        const std::size_t length = decoded.length;
        const char c = text[at];
        if (!decoded.valid || !XmlAllows(decoded.code, keepNewlines)) {
            escaped += '?';
            at += length;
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

std::size_t ColumnCount(const std::string& text) { return static_cast<std::size_t>(text::TextWidth(text)); }

}  // namespace app
