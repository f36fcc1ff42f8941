#include "standins/terminal/key_reading.h"

#include <ncurses.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <utility>

#include "base/text/utf8.h"

namespace term {
namespace {

constexpr int kEscapeCode = 27;
constexpr int kDeleteCode = 127;
constexpr int kBackspaceCode = 8;
constexpr int kClearFieldCode = 21;  // Ctrl-U
constexpr int kUndoCode = 26;        // Ctrl-Z
constexpr int kRedoCode = 18;        // Ctrl-R

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_ending = 0;
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};
struct sigaction g_previousInterrupt {};
struct sigaction g_previousEnding[std::size(kEndingSignals)]{};

void OnInterrupt(int) { g_interrupted = 1; }
void OnEnding(int signal) { g_ending = signal; }

long NowMillis() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void CatchInterrupt() {
    struct sigaction interrupt {};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, &g_previousInterrupt);
    g_interrupted = 0;
    struct sigaction ending = interrupt;
    ending.sa_handler = OnEnding;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &ending, &g_previousEnding[i]);
    g_ending = 0;
}

void RestoreInterrupt() {
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &g_previousEnding[i], nullptr);
}

int EndingSignal() { return g_ending; }

std::optional<KeyPress> Translate(int ch) {
    switch (ch) {
        case KEY_UP: return KeyPress{Key::Up};
        case KEY_DOWN: return KeyPress{Key::Down};
        case KEY_LEFT: return KeyPress{Key::Left};
        case KEY_RIGHT: return KeyPress{Key::Right};
        case '\n':
        case '\r':
        case KEY_ENTER: return KeyPress{Key::Enter};
        case '\t': return KeyPress{Key::Tab};
        case KEY_BTAB: return KeyPress{Key::BackTab};
        case ' ': return KeyPress{Key::Space};
        case KEY_PPAGE: return KeyPress{Key::PageUp};
        case KEY_NPAGE: return KeyPress{Key::PageDown};
        case KEY_HOME: return KeyPress{Key::Home};
        case KEY_END: return KeyPress{Key::End};
        case KEY_BACKSPACE:
        case kDeleteCode:
        case kBackspaceCode: return KeyPress{Key::Backspace};
        case KEY_DC: return KeyPress{Key::Delete};
        case kEscapeCode: return KeyPress{Key::Escape};
        case kClearFieldCode: return KeyPress{Key::ClearField};
        case kUndoCode: return KeyPress{Key::Undo};
        case kRedoCode: return KeyPress{Key::Redo};
        default: break;
    }
    if (ch > ' ' && ch < kDeleteCode) return KeyPress{Key::Char, static_cast<char32_t>(ch)};
    if (ch >= kTypedBase) return KeyPress{Key::Char, static_cast<char32_t>(ch - kTypedBase)};
    return std::nullopt;
}

std::optional<MouseEvent> ReadMouse() {
    MEVENT event{};
    if (getmouse(&event) != OK) return std::nullopt;
    MouseEvent mouse;
    mouse.line = event.y;
    mouse.column = event.x;
    mouse.millis = NowMillis();
    if (event.bstate & BUTTON1_PRESSED) mouse.kind = MouseEvent::Kind::Press;
    else if (event.bstate & BUTTON1_RELEASED) mouse.kind = MouseEvent::Kind::Release;
    else if (event.bstate & BUTTON4_PRESSED) mouse.kind = MouseEvent::Kind::WheelUp;
    else if (event.bstate & BUTTON5_PRESSED) mouse.kind = MouseEvent::Kind::WheelDown;
    else return std::nullopt;
    return mouse;
}

namespace {

constexpr int kCsiIntroducer = '[';
constexpr int kSs3Introducer = 'O';
constexpr int kBell = 7;
constexpr int kMouseReportBytes = 3;  // after "Esc [ M": button, column, line

bool Between(int code, int low, int high) { return code >= low && code <= high; }

// The keys of the sequences ncurses may not know: the cursor keys and the editing block as VT100
// and xterm send them, unmodified.
int CsiKey(const std::string& parameters, int final) {
    if (final == '~') {
        if (parameters == "1" || parameters == "7") return KEY_HOME;
        if (parameters == "4" || parameters == "8") return KEY_END;
        if (parameters == "3") return KEY_DC;
        if (parameters == "5") return KEY_PPAGE;
        if (parameters == "6") return KEY_NPAGE;
        return 0;
    }
    if (!parameters.empty() && parameters != "1") return 0;
    switch (final) {
        case 'A': return KEY_UP;
        case 'B': return KEY_DOWN;
        case 'C': return KEY_RIGHT;
        case 'D': return KEY_LEFT;
        case 'H': return KEY_HOME;
        case 'F': return KEY_END;
        case 'Z': return parameters.empty() ? KEY_BTAB : 0;
        default: return 0;
    }
}

AfterEscape Known(int key) { return {AfterEscape::Kind::Key, key}; }
AfterEscape Dropped(int following = kNothingCame) { return {AfterEscape::Kind::Dropped, 0, following}; }

// Esc [, then parameters, intermediates and a final byte (ECMA-48).
AfterEscape ReadCsi(const CodeSource& next) {
    std::string parameters;
    bool intermediates = false;
    for (;;) {
        const int code = next(kEscapeDelayMillis);
        if (code == KEY_RESIZE) return Dropped(code);
        if (Between(code, 0x30, 0x3F) && !intermediates) {
            parameters += static_cast<char>(code);
        } else if (Between(code, 0x20, 0x2F)) {
            intermediates = true;
        } else if (Between(code, 0x40, 0x7E)) {
            if (intermediates) return Dropped();
            if (code == '~' && parameters == "200") return {AfterEscape::Kind::PasteStart};
            if (code == '~' && parameters == "201") return {AfterEscape::Kind::PasteEnd};
            if (code == 'M' && parameters.empty()) {
                // A mouse report in the first encoding: three bytes of any value follow.
                for (int byte = 0; byte < kMouseReportBytes; ++byte)
                    if (const int got = next(kEscapeDelayMillis); got == kNothingCame || got == KEY_RESIZE)
                        return Dropped(got);
                return Dropped();
            }
            const int key = CsiKey(parameters, code);
            return key != 0 ? Known(key) : Dropped();
        } else {
            return Dropped();  // broken off: nothing came, or no byte a sequence holds
        }
    }
}

// A control string (Esc ] for an operating system command, Esc P, Esc _, Esc ^, Esc X) runs to a
// bell or to Esc \.
AfterEscape ReadControlString(const CodeSource& next) {
    for (;;) {
        const int code = next(kEscapeDelayMillis);
        if (code == kNothingCame || code == KEY_RESIZE) return Dropped(code);
        if (code == kBell) return Dropped();
        if (code == kEscapeCode) {
            // The string's terminator, Esc \, or a broken string: either way it ends here.
            const int after = next(kEscapeDelayMillis);
            return Dropped(after == KEY_RESIZE ? after : kNothingCame);
        }
    }
}

AfterEscape ReadAfterEscapeWithin(const CodeSource& next, int firstWait) {
    const int first = next(firstWait);
    if (first == kNothingCame) return {AfterEscape::Kind::Escape};
    if (first == KEY_RESIZE) return {AfterEscape::Kind::Escape, 0, first};
    if (first == kCsiIntroducer) return ReadCsi(next);
    if (first == kSs3Introducer) {
        const int final = next(kEscapeDelayMillis);
        if (final == KEY_RESIZE) return Dropped(final);
        const int key = Between(final, 0x40, 0x7E) ? CsiKey("", final) : 0;
        return key != 0 && final != 'Z' ? Known(key) : Dropped();
    }
    if (first == ']' || first == 'P' || first == '_' || first == '^' || first == 'X') return ReadControlString(next);
    if (first == kEscapeCode) {
        // Alt with a key that sends a sequence of its own: the sequence, read whole, and dropped.
        const AfterEscape inner = ReadAfterEscapeWithin(next, kEscapeDelayMillis);
        if (inner.kind == AfterEscape::Kind::PasteStart || inner.kind == AfterEscape::Kind::PasteEnd) return inner;
        return Dropped(inner.following);
    }
    if (Between(first, 0x20, 0x2F)) {
        // Intermediates, then a final byte (a character set's designation, say).
        for (int code = next(kEscapeDelayMillis);; code = next(kEscapeDelayMillis)) {
            if (code == KEY_RESIZE) return Dropped(code);
            if (!Between(code, 0x20, 0x2F)) return Dropped();
        }
    }
    return Dropped();  // Alt with a key: a character, a control or a key ncurses read
}

}  // namespace

AfterEscape ReadAfterEscape(const CodeSource& next) { return ReadAfterEscapeWithin(next, 0); }

Paste ReadPaste(const CodeSource& next) {
    Paste paste;
    const auto keep = [&](char32_t code) {
        std::string character;
        text::AppendUtf8(character, code);
        if (paste.text.size() + character.size() <= kPasteMostBytes) paste.text += character;
    };
    for (;;) {
        const int code = next(kPasteGapMillis);
        if (code == kNothingCame) return paste;
        if (code == KEY_RESIZE) {
            paste.following = code;
        } else if (code == kEscapeCode) {
            const AfterEscape after = ReadAfterEscapeWithin(next, kEscapeDelayMillis);
            if (after.following != kNothingCame) paste.following = after.following;
            if (after.kind == AfterEscape::Kind::PasteEnd) return paste;
        } else if (Between(code, 0, 0x7F)) {
            keep(static_cast<char32_t>(code));
        } else if (code >= kTypedBase) {
            keep(static_cast<char32_t>(code - kTypedBase));
        }
        // Any other code is a key ncurses read inside the paste: no text.
    }
}

namespace {

std::string g_pasted;
int g_following = kNothingCame;

// The next code within the wait (-1: however long), kNothingCame for none.
int NextCode(int waitMillis) {
    timeout(waitMillis);
    wint_t typed = 0;
    const int got = get_wch(&typed);
    timeout(-1);
    if (got == KEY_CODE_YES) return static_cast<int>(typed);
    if (got == OK) return typed < 0x80 ? static_cast<int>(typed) : kTypedBase + static_cast<int>(typed);
    return kNothingCame;
}

// The same inside a sequence, where a mouse event is taken from ncurses at once: the sequence is
// dropped with it.
int NextCodeInSequence(int waitMillis) {
    const int code = NextCode(waitMillis);
    if (code == KEY_MOUSE) {
        MEVENT dropped{};
        getmouse(&dropped);
    }
    return code;
}

}  // namespace

void StartMarkingPastes() {
    std::fputs("\x1b[?2004h", stdout);
    std::fflush(stdout);
}

void StopMarkingPastes() {
    std::fputs("\x1b[?2004l", stdout);
    std::fflush(stdout);
}

const std::string& PastedText() { return g_pasted; }

void DropTypedKeys() {
    flushinp();
    g_following = kNothingCame;
}

// A wait cut short by the signal leaves ncurses an ERR or two in its queue: only an ERR that
// keeps coming means the terminal is gone. What was typed before Ctrl-C is dropped, as the
// terminal itself drops it.
int ReadKey() {
    constexpr int kErrorsWhenGone = 3;
    for (int errors = 0; errors < kErrorsWhenGone;) {
        if (g_ending) return kEndKey;
        if (g_interrupted) {
            g_interrupted = 0;
            DropTypedKeys();
            return kInterruptKey;
        }
        const int code = std::exchange(g_following, kNothingCame);
        const int got = code != kNothingCame ? code : NextCode(-1);
        if (got == kNothingCame) {
            if (!g_interrupted && !g_ending) ++errors;
            continue;
        }
        if (got != kEscapeCode) return got;
        const AfterEscape after = ReadAfterEscape(NextCodeInSequence);
        g_following = after.following;
        switch (after.kind) {
            case AfterEscape::Kind::Escape: return got;
            case AfterEscape::Kind::Key: return after.key;
            case AfterEscape::Kind::PasteStart: {
                Paste paste = ReadPaste(NextCodeInSequence);
                g_pasted = std::move(paste.text);
                if (paste.following != kNothingCame) g_following = paste.following;
                return kPasteKey;
            }
            case AfterEscape::Kind::PasteEnd:
            case AfterEscape::Kind::Dropped: break;
        }
    }
    return ERR;
}

}  // namespace term
