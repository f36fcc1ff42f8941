// The text the tree window shows for an Ostrod that has no name ("BONE" tag): "Bone" and the
// Ostrod's 1-based place among the mesh's Ostrods in polygon order. An Ostrod whose name is empty
// text shows empty text: only a missing tag falls back to this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr char kUnnamedFormat[] = "Bone %d";

// Formats the text for the Ostrod at ordinal into buffer (cut to size, always terminated).
inline void UnnamedTextFormat(char* buffer, std::size_t size, std::int32_t ordinal) {
    std::snprintf(buffer, size, kUnnamedFormat, static_cast<int>(ordinal));
}
