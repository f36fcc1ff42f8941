/*
 * Turns numbers and mesh texts into the characters an SVG document holds, and measures texts for
 * layout. Escaping and character counting both start from text::VisibleControls, so a count refers
 * to what the reader sees, not to raw bytes or XML entities.
 */
#include "app/svg_text.h"

#include <algorithm>
#include <cstdio>

#include "base/text/display_width.h"
#include "base/text/utf8.h"
#include "base/text/visible_text.h"

namespace app {
namespace {

// XML 1.0 carries every character the text shows but these two.
bool XmlAllows(char32_t code) { return code != 0xFFFE && code != 0xFFFF; }

std::string XmlLine(const std::string& line) {
    const std::string shown = text::VisibleControls(line);
    std::string escaped;
    for (std::size_t at = 0; at < shown.size();) {
        const text::Decoded decoded = text::DecodeAt(shown, at);
        if (!XmlAllows(decoded.code)) {
            escaped += '?';
            at += decoded.length;
            continue;
        }
        // The first byte is enough to choose by: in UTF-8 a longer character has no byte below
        // 0x80, so none is taken for markup.
        switch (shown[at]) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped.append(shown, at, decoded.length);
        }
        at += decoded.length;
    }
    return escaped;
}

}  // namespace

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string XmlText(const std::string& text, bool keepNewlines) {
    if (!keepNewlines) return XmlLine(text);
    std::string lines;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find('\n', from);
        // On the last line end is npos, and substr cuts the huge count to what is left. For "a\n"
        // from reaches the size, which substr still accepts, giving an empty last line.
        lines += XmlLine(text.substr(from, end - from));
        if (end == std::string::npos) return lines;
        lines += '\n';
        from = end + 1;
    }
}

std::size_t CharacterCount(const std::string& text) {
    const std::string shown = text::VisibleControls(text);
    std::size_t count = 0;
    for (std::size_t at = 0; at < shown.size(); at += text::DecodeAt(shown, at).length) ++count;
    return count;
}

std::size_t ColumnCount(const std::string& text) { return static_cast<std::size_t>(text::TextWidth(text)); }

}  // namespace app
