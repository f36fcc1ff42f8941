// A JSON text made as it is written, compact, with the commas put in by the writer: for the glTF
// document, whose numbers must read back as the doubles they were and whose texts must be UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gltf {

class JsonText {
public:
    JsonText& Begin(char bracket);  // '{' or '['
    JsonText& End(char bracket);    // '}' or ']'
    JsonText& Key(std::string_view key);
    // The shortest text that reads back as the same double; the value must be finite.
    JsonText& Number(double value);
    JsonText& Integer(std::uint64_t value);
    // Valid UTF-8 (the caller makes it so); quotes, backslashes and control characters escaped.
    JsonText& String(std::string_view text);

    const std::string& Text() const { return text_; }
    std::string Take() { return std::move(text_); }

private:
    void Comma();
    template <typename Value>
    void Digits(Value value);
    std::string text_;
    bool comma_ = false;  // a value came last in the open container
};

}  // namespace gltf
