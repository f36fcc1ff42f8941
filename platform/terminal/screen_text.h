// The toolkit's drawing as the terminal shows it. The drawing is UTF-8 with one character a cell;
// a terminal whose locale is not UTF-8 gets the same drawing in plain ASCII (guide lines of '|',
// '`' and '-', fold markers '+' and '-', '~' for a cut text), so that it stays readable.
#pragma once

#include <string>
#include <string_view>

namespace term {

// One wide character a cell, ready for the terminal.
std::wstring ScreenText(std::string_view utf8, bool unicode);

}  // namespace term
