// Bounded copy into a fixed buffer: at most size - 1 characters, always terminated.
#pragma once

#include <cstdint>
#include <cstring>

inline void TextCopy(char* buffer, const char* text, std::int32_t size) {
    if (size <= 0) return;
    std::size_t length = std::strlen(text);
    std::size_t room = static_cast<std::size_t>(size) - 1;
    if (length > room) length = room;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}
