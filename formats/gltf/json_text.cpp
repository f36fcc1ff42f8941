/*
 * Builds JSON front to back in one string, with a single flag, comma_, placing the separators. The
 * flag is set after a finished value or closed bracket and cleared after an opening bracket or a
 * key, so the next element knows whether a comma comes first. Nesting is not checked: callers pair
 * each Begin with its End.
 */
#include "formats/gltf/json_text.h"

#include <charconv>

namespace gltf {
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void JsonText::Comma() {
    if (comma_) text_ += ',';
}

// A number as std::to_chars writes it: for a double the shortest text that reads back as it.
template <typename Value>
void JsonText::Digits(Value value) {
    Comma();
    char digits[32];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    comma_ = true;
}

JsonText& JsonText::Begin(char bracket) {
    Comma();
    text_ += bracket;
    comma_ = false;
    return *this;
}

JsonText& JsonText::End(char bracket) {
    text_ += bracket;
    comma_ = true;
    return *this;
}

JsonText& JsonText::Key(std::string_view key) {
    String(key);
    text_ += ':';
    // String has just set the flag; left so, a comma would land between the colon and the value.
    comma_ = false;
    return *this;
}

JsonText& JsonText::Number(double value) {
    Digits(value);
    return *this;
}

JsonText& JsonText::Integer(std::uint64_t value) {
    Digits(value);
    return *this;
}

JsonText& JsonText::String(std::string_view text) {
    Comma();
    text_ += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (c == '\n') {
            text_ += "\\n";
        } else if (c == '\t') {
            text_ += "\\t";
        } else if (byte < 0x20) {
            text_ += "\\u00";
            text_ += kHex[byte >> 4];
            text_ += kHex[byte & 15];
        } else {
            text_ += c;
        }
    }
    text_ += '"';
    comma_ = true;
    return *this;
}

}  // namespace gltf
