// The keys and mouse events the terminal front end understands, apart from how the terminal
// reports them: the mapping from them to toolkit input is plain functions (tree_keys.h,
// dialog_keys.h) that run and are tested without a terminal.
#pragma once

namespace term {

enum class Key {
    None,
    Up,
    Down,
    Left,
    Right,
    Enter,
    Tab,
    BackTab,
    Space,
    PageUp,
    PageDown,
    Home,
    End,
    Backspace,
    Delete,
    Escape,
    ClearField,  // Ctrl-U
    Undo,        // Ctrl-Z, taken from the terminal while the window is open
    Redo,        // Ctrl-R
    Char,        // a character typed: KeyPress::ch
};

struct KeyPress {
    Key key = Key::None;
    char32_t ch = 0;  // the code point typed
};

// A mouse event at a character cell of the drawing (line 0 is the window's top border).
struct MouseEvent {
    enum class Kind { Press, Release, WheelUp, WheelDown };
    Kind kind = Kind::Press;
    int line = 0;
    int column = 0;
    long millis = 0;  // when it came, on any steady clock
};

}  // namespace term
