#include "platform/kxtools3/text_cells.h"

#include <algorithm>
#include <cstddef>

#include "platform/files/visible_text.h"

namespace kx::detail {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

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

std::string Printable(const std::string& text) { return files::VisibleControls(text); }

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
