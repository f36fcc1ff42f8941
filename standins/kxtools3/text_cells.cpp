#include "standins/kxtools3/text_cells.h"

#include "base/text/display_width.h"
#include "base/text/visible_text.h"

namespace kx::detail {

std::string Printable(const std::string& text) { return text::VisibleControls(text); }

int CellCount(const std::string& printable) { return text::TextWidth(printable); }

std::string Fitted(const std::string& printable, int width) {
    if (width <= 0) return {};
    const std::string fitted = text::CutAtTheEnd(printable, width);
    return fitted + std::string(static_cast<std::size_t>(width - CellCount(fitted)), ' ');
}

}  // namespace kx::detail
