// Keys and the mouse as ncurses reports them, made the front end's own KeyPress and MouseEvent;
// Ctrl-C, which comes as a signal, as a key of its own.
#pragma once

#include <optional>

#include "standins/terminal/keys.h"

namespace term {

inline constexpr int kInterruptKey = -2;  // Ctrl-C: not a code ncurses answers
// A character typed beyond ASCII comes as this plus its code point, above every key code.
inline constexpr int kTypedBase = 0x1000000;

// Takes Ctrl-C from now on (the flag that ReadKey answers), without restarting a wait for a key;
// Restore puts back what was there.
void CatchInterrupt();
void RestoreInterrupt();

// The next key: an ncurses key code, an ASCII code, a character beyond ASCII as kTypedBase plus its
// code point; Ctrl-C as kInterruptKey; ERR when the terminal went.
int ReadKey();
std::optional<KeyPress> Translate(int ch);
// The mouse event ncurses holds after KEY_MOUSE, when it is one the front end uses.
std::optional<MouseEvent> ReadMouse();

}  // namespace term
