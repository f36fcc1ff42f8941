#include "platform/kxtools3/text_cells.h"

#include <algorithm>
#include <cstddef>

namespace kx::detail {
namespace {

constexpr unsigned char kFirstDrawable = ' ';
constexpr unsigned char kDeleteCode = 0x7f;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed sequence that starts at `at`, or 0 for a byte that starts none.
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t next = at + 1; next < at + length; ++next)
        if (!IsContinuation(static_cast<unsigned char>(text[next]))) return 0;
    return length;
}

// Where the cell after `cells` cells begins.
std::size_t ByteOfCell(const std::string& printable, int cells) {
    std::size_t at = 0;
    for (int cell = 0; cell < cells && at < printable.size(); ++cell) {
        ++at;
        while (at < printable.size() && IsContinuation(static_cast<unsigned char>(printable[at]))) ++at;
    }
    return at;
}

}  // namespace

std::string Printable(const std::string& text) {
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        const auto lead = static_cast<unsigned char>(text[at]);
        if (length == 0 || (length == 1 && (lead < kFirstDrawable || lead == kDeleteCode))) {
            printable += '?';
            ++at;
            continue;
        }
        printable.append(text, at, length);
        at += length;
    }
    return printable;
}

int CellCount(const std::string& printable) {
    return static_cast<int>(std::count_if(printable.begin(), printable.end(),
                                          [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
}

std::string Fitted(const std::string& printable, int width) {
    if (width <= 0) return {};
    const int cells = CellCount(printable);
    if (cells <= width) return printable + std::string(static_cast<std::size_t>(width - cells), ' ');
    return printable.substr(0, ByteOfCell(printable, width - 1)) + kCutMark;
}

}  // namespace kx::detail
