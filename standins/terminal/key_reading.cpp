#include "standins/terminal/key_reading.h"

#include <ncurses.h>

#include <chrono>
#include <csignal>

namespace term {
namespace {

constexpr int kEscapeCode = 27;
constexpr int kDeleteCode = 127;
constexpr int kBackspaceCode = 8;
constexpr int kClearFieldCode = 21;  // Ctrl-U

volatile std::sig_atomic_t g_interrupted = 0;
struct sigaction g_previousInterrupt {};

void OnInterrupt(int) { g_interrupted = 1; }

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
}

void RestoreInterrupt() { sigaction(SIGINT, &g_previousInterrupt, nullptr); }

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

// A wait cut short by the signal leaves ncurses an ERR or two in its queue: only an ERR that
// keeps coming means the terminal is gone. What was typed before Ctrl-C is dropped, as the
// terminal itself drops it.
int ReadKey() {
    constexpr int kErrorsWhenGone = 3;
    for (int errors = 0; errors < kErrorsWhenGone;) {
        if (g_interrupted) {
            g_interrupted = 0;
            flushinp();
            return kInterruptKey;
        }
        wint_t typed = 0;
        const int got = get_wch(&typed);
        if (got == KEY_CODE_YES) return static_cast<int>(typed);
        if (got == OK) return typed < 0x80 ? static_cast<int>(typed) : kTypedBase + static_cast<int>(typed);
        if (!g_interrupted) ++errors;
    }
    return ERR;
}

}  // namespace term
