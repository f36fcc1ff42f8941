// UTF-8 as the stand-ins and the host program read it: where a character begins and ends, whether
// a text is well formed, and the code point a sequence stands for. One rule everywhere: a
// well-formed sequence is the shortest form of a code point up to U+10FFFF that is no surrogate;
// every other byte is a byte of its own. The plug-in, which ships alone, keeps a copy of the rule
// (plugin/hierarchy/text_copy.h) that a test holds to the same answers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The length of the well-formed sequence at `at` (1 to 4), 0 when the byte there begins none: a
// continuation byte, a lead without its continuations, an overlong form, a surrogate, a code
// point past U+10FFFF.
std::size_t SequenceLength(std::string_view text, std::size_t at);
bool IsValid(std::string_view text);

// The code point at `at` and the bytes it takes; a byte that begins no well-formed sequence is
// itself, one byte long, and not `valid`.
struct Decoded {
    char32_t code = 0;
    std::size_t length = 1;
    bool valid = true;
};
Decoded DecodeAt(std::string_view text, std::size_t at);

// The code point's UTF-8 appended (one that cannot be encoded as U+FFFD).
void AppendUtf8(std::string& out, char32_t code);

}  // namespace text
