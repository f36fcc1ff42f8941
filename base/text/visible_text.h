// The one rule for texts from files shown to people and to scripts: every display code as an
// escape that a reader can see, never as a code that a terminal would act on or that would reorder
// or break what is shown. The log, `rows`, `print`, messages, the window and the picture's titles
// all show texts by it.
//
// Display codes are the C0 controls, DEL, the C1 controls (U+0080 to U+009F), the bidirectional
// controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), the line and paragraph
// separators (U+2028, U+2029), and every byte that is not part of well-formed UTF-8 (by base/text's
// rule: no overlong forms, no surrogates). The joiners U+200C and U+200D, which names in several
// scripts and emoji need, are no display codes.
//
// Spelling: tab, newline, carriage return and escape as \t \n \r \e; every other display code as
// \xHH, one escape per byte of its UTF-8 (U+202E is \xE2\x80\xAE), so that a reader gets back the
// very bytes by one rule.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Which characters the reader's terminal shows as themselves. Outside a UTF-8 locale a byte
// beyond ASCII may be read as a control of its own (0x9B is CSI to an 8-bit terminal), so there
// every byte that is not printable ASCII is shown escaped.
enum class Charset { Utf8, Ascii };

bool IsDisplayCode(char32_t code);

// The length of the escape that VisibleControls shows one character's bytes with, a display code
// or a broken byte (or in Ascii any character beyond ASCII): two for \t \n \r \e, else four a byte.
std::size_t EscapeLength(std::string_view character);

// Every display code as its escape (in Ascii, every byte beyond ASCII too). Backslash stays as it
// is: what is typed into a field shows as typed.
std::string VisibleControls(std::string_view text, Charset charset = Charset::Utf8);
// The same in UTF-8, and backslash as \\, so that the text can be read back from what is shown:
// what `rows` and the log write, the same in every locale.
std::string VisibleText(std::string_view text);
// VisibleText in double quotes, a quote inside written \", for messages that quote a text (in
// Ascii, every byte beyond ASCII escaped too).
std::string QuotedText(std::string_view text, Charset charset = Charset::Utf8);

// Items for a message, so that a long list stays one line: the first `most` of them, each as
// `show` shows it (as it is, without one), joined by ", ", then " and N more" for the rest.
std::string ListedItems(const std::vector<std::string>& items, std::size_t most,
                        const std::function<std::string(const std::string&)>& show = {});
// The same with each item a QuotedText.
std::string ListedQuoted(const std::vector<std::string>& items, std::size_t most);

// The charset of a locale's name ("C.UTF-8", "en_US.utf8", "POSIX"): UTF-8 when its codeset (after
// the dot, before any @) is UTF-8 in any case, with or without the dash; else ASCII, the empty name
// (the C locale) too.
Charset CharsetOfLocale(std::string_view locale);
// The charset of this process's locale as its environment names it, the same in every build (the
// PE32 one under wine too): LC_ALL, else LC_CTYPE, else LANG, the first that is set and not empty.
Charset LocaleCharset();

}  // namespace text
