// Keys and the mouse as ncurses reports them, made the front end's own KeyPress and MouseEvent;
// Ctrl-C, which comes as a signal, as a key of its own, and so do SIGTERM and SIGHUP, which end
// the window.
//
// An escape sequence is read whole. ncurses takes the ones its terminal description lists for
// keys; of the others (a key the description does not list, Alt with a key, a mouse report in an
// encoding the window did not ask for, a terminal's answer) the window knows a few and drops the
// rest, so that no sequence is ever taken for Esc and the keys after it. Esc itself is a key only
// when nothing follows it within the escape delay. A bracketed paste comes as its text.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "standins/terminal/keys.h"

namespace term {

inline constexpr int kInterruptKey = -2;  // Ctrl-C: not a code ncurses answers
inline constexpr int kPasteKey = -3;      // a bracketed paste, its text in PastedText()
inline constexpr int kEndKey = -5;        // SIGTERM or SIGHUP: EndingSignal() says which
// A character typed beyond ASCII comes as this plus its code point, above every key code.
inline constexpr int kTypedBase = 0x1000000;

// How long the codes of one sequence may be apart, and the codes of one paste.
inline constexpr int kEscapeDelayMillis = 25;
inline constexpr int kPasteGapMillis = 500;
// A paste keeps at most this much of its text: far more than a field holds.
inline constexpr std::size_t kPasteMostBytes = 4096;

// Takes Ctrl-C, SIGTERM and SIGHUP from now on (the flags that ReadKey answers), without
// restarting a wait for a key; Restore puts back what was there.
void CatchInterrupt();
void RestoreInterrupt();
// The signal that ended the window (SIGTERM or SIGHUP), 0 while none came.
int EndingSignal();

// Asks the terminal to mark pastes (bracketed paste), and stops asking.
void StartMarkingPastes();
void StopMarkingPastes();

// The next key: an ncurses key code, an ASCII code, a character beyond ASCII as kTypedBase plus its
// code point; Ctrl-C as kInterruptKey; a paste as kPasteKey; SIGTERM or SIGHUP as kEndKey, and
// then every time after; ERR when the terminal went.
int ReadKey();
// The text of the paste ReadKey answered last, UTF-8.
const std::string& PastedText();
// Drops every key typed so far and not yet read.
void DropTypedKeys();
std::optional<KeyPress> Translate(int ch);
// The mouse event ncurses holds after KEY_MOUSE, when it is one the front end uses.
std::optional<MouseEvent> ReadMouse();

// ---- what follows an Esc, apart from the terminal --------------------------------------------

// No code came within the wait.
inline constexpr int kNothingCame = -4;
// The next code ncurses answers (as ReadKey's), waiting at most that long for it.
using CodeSource = std::function<int(int waitMillis)>;

struct AfterEscape {
    enum class Kind {
        Escape,      // nothing followed: the Esc key
        Key,         // a sequence for one of the window's keys: `key`, an ncurses key code
        PasteStart,  // a paste's text follows (ReadPaste)
        PasteEnd,
        Dropped,  // a sequence the window does not know, read whole
    };
    Kind kind = Kind::Dropped;
    int key = 0;
    // What came in the middle of the sequence and is no part of it (the terminal's new size): the
    // next code to read, kNothingCame for none.
    int following = kNothingCame;
};

// Reads what follows an Esc that ncurses took for no key of its own. ncurses has waited the escape
// delay already when an Esc comes alone, so the first code is taken only if it is there at once,
// each code after it within the escape delay.
AfterEscape ReadAfterEscape(const CodeSource& next);

struct Paste {
    std::string text;  // UTF-8, at most kPasteMostBytes; keys and sequences inside are no text
    int following = kNothingCame;
};

// Reads a paste's text up to its end mark, or up to a pause of kPasteGapMillis, which a paste
// whose end mark was lost ends with.
Paste ReadPaste(const CodeSource& next);

}  // namespace term
