// The toolkit's drawing as the terminal shows it. The drawing is UTF-8, East Asian wide characters
// two cells each; a terminal whose locale is not UTF-8 gets the same drawing in plain ASCII (guide
// lines of '|', '`' and '-', fold markers 'v' for open and '>' for closed, '~' for a cut text, '?'
// in each cell of any other character), so that it stays readable and its columns stay put.
#pragma once

#include <string>
#include <string_view>

namespace term {

// Ready for the terminal.
std::wstring ScreenText(std::string_view utf8, bool unicode);
// The cells a character of it takes (-1 for a control character).
int ScreenCells(wchar_t character);

}  // namespace term
