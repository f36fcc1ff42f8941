/*
 * Reads and writes UTF-8 by one rule, held in SequenceLength: IsValid steps through a text by its
 * answers, and DecodeAt trusts the length it gives and merely gathers the bits. AppendUtf8 goes
 * the other way, from a code point to bytes. The reading functions index the text directly, so
 * `at` must lie inside it.
 */
#include "base/text/utf8.h"

namespace text {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kSurrogatesFirst = 0xD800;
constexpr char32_t kSurrogatesLast = 0xDFFF;

unsigned char Byte(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

}  // namespace

std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const unsigned char lead = Byte(text, at);
    if (lead < 0x80) return 1;
    // C0 and C1 could begin nothing but overlong forms, and F5 and up would pass the last code
    // point, so they count as no lead.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // This comes before the continuation bytes are read, so a sequence cut off by the text's end
    // gives 0 instead of a read past it.
    if (length == 0 || at + length > text.size()) return 0;
    // The second byte's range narrows for the leads that could otherwise begin an overlong form,
    // a surrogate or a code point past the last.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    // ED A0 80 would be the surrogate U+D800: its second byte A0 is above 9F, so it is refused.
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (Byte(text, at + 1) < low || Byte(text, at + 1) > high) return 0;
    for (std::size_t next = 2; next < length; ++next)
        if ((Byte(text, at + next) & 0xC0) != 0x80) return 0;
    return length;
}

bool IsValid(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

Decoded DecodeAt(std::string_view text, std::size_t at) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) return {Byte(text, at), 1, false};
    if (length == 1) return {Byte(text, at), 1, true};
    // Indexed by the sequence's length. For E2 82 AC the lead gives 2, the next byte makes it 0x82
    // and the last 0x20AC.
    constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t code = Byte(text, at) & kLeadBits[length];
    for (std::size_t next = 1; next < length; ++next) code = (code << 6) | (Byte(text, at + next) & 0x3F);
    return {code, length, true};
}

void AppendUtf8(std::string& out, char32_t code) {
    // Replaced before the size is chosen, so U+D800 comes out as the three bytes EF BF BD.
    if (code > kLastCodePoint || (code >= kSurrogatesFirst && code <= kSurrogatesLast)) code = kReplacement;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace text
