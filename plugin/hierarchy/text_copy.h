// Bounded copy into a fixed buffer: at most size - 1 characters, always terminated. A text that is
// valid UTF-8 is cut only between characters, so that what is left stays valid; any other 8-bit
// text is cut at the byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The length of the well-formed UTF-8 sequence at text (at most length bytes), or 0 when there is
// none there: overlong forms, surrogates and code points above U+10FFFF are not well formed.
inline std::size_t Utf8SequenceLength(const unsigned char* text, std::size_t length) {
    const unsigned char lead = text[0];
    if (lead < 0x80) return 1;
    std::size_t size = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (size == 0 || size > length) return 0;
    // The second byte's range narrows for the leads that could otherwise start an overlong form, a
    // surrogate or a code point past the last.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (text[1] < low || text[1] > high) return 0;
    for (std::size_t i = 2; i < size; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 0;
    }
    return size;
}

inline bool Utf8Valid(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t at = 0; at < length;) {
        const std::size_t size = Utf8SequenceLength(bytes + at, length - at);
        if (size == 0) return false;
        at += size;
    }
    return true;
}

// Answers whether the text had to be cut to fit.
inline bool TextCopy(char* buffer, const char* text, std::int32_t size) {
    if (size <= 0) return false;
    std::size_t length = std::strlen(text);
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    const bool cut = length > room;
    if (cut) {
        const bool utf8 = Utf8Valid(text, length);
        length = room;
        // A continuation byte just past the cut means the cut falls inside a character.
        while (utf8 && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return cut;
}
