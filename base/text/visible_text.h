// Texts from files shown on a terminal: every control character as an escape that a reader can
// see, never as a code the terminal would act on.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Tab, newline, carriage return and escape as \t \n \r \e; every other control character (C0,
// DEL, and C1 written as UTF-8) and every byte that is not part of well-formed UTF-8 (by
// base/text's rule: no overlong forms, no surrogates) as \xHH, one escape per byte. Backslash
// stays as it is.
std::string VisibleControls(std::string_view text);
// The same, and backslash as \\, so that the text can be read back from what is shown.
std::string VisibleText(std::string_view text);
// VisibleText in double quotes, a quote inside written \", for messages that quote a text.
std::string QuotedText(std::string_view text);

}  // namespace text
