// The ncurses side of the front end: painting the toolkit's text drawing with the selection
// marked, reading keys and the mouse, and the terminal's size. What a key does is decided in
// tree_keys.cpp and dialog_keys.cpp.
#include "platform/terminal/terminal_input.h"

#include <ncurses.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/terminal/dialog_keys.h"
#include "platform/terminal/terminal_check.h"
#include "platform/terminal/tree_keys.h"

namespace term {
namespace {

constexpr int kStatusLines = 1;
constexpr int kEscapeDelayMillis = 25;
constexpr int kDialogTop = 2;  // the dialog's top line on the screen, over the tree's rows
constexpr int kEscapeCode = 27;
constexpr int kDeleteCode = 127;
constexpr int kBackspaceCode = 8;

constexpr const char* kOkLabel = "OK";
constexpr const char* kCancelLabel = "Cancel";

// Each fits a terminal 80 columns wide.
constexpr const char* kTreeHelp = "arrows:move/fold Enter:edit Tab:col Space:refresh m:pick p/t:drop PgUp/Dn q:quit";
constexpr const char* kPickedHelp = "picked up: Enter or p drops it onto the selected row, t at the top, Esc lets go";
constexpr const char* kDialogHelp = "Enter commits  Tab buttons  Esc closes  arrows/Home/End/Backspace/Delete edit";

long NowMillis() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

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
        default: break;
    }
    if (ch > ' ' && ch < 256) return KeyPress{Key::Char, static_cast<char>(ch)};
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

kx::Input TerminalSize() {
    kx::Input input;
    input.kind = kx::Input::Kind::Resize;
    input.width = COLS * kx::kDrawUnitsPerColumn;
    input.height = std::max(0, LINES - kStatusLines) * kx::kDrawUnitsPerLine;
    return input;
}

std::optional<kx::PaneInfo> TreePaneInfo(WObjHandle window, WPaneHandle& handle) {
    const std::optional<kx::WindowInfo> info = kx::InspectWindow(window);
    if (!info) return std::nullopt;
    for (WPaneHandle pane : info->panes)
        if (std::optional<kx::PaneInfo> found = kx::InspectPane(pane); found && found->kind == kx::PaneKind::Tree) {
            handle = pane;
            return found;
        }
    return std::nullopt;
}

TreeScreen ScreenOf(WObjHandle window, const kx::DrawnLayout& layout) {
    TreeScreen screen;
    WPaneHandle pane = nullptr;
    if (const std::optional<kx::PaneInfo> info = TreePaneInfo(window, pane)) {
        screen.rows = kx::TreeRows(pane);
        screen.columns = static_cast<int>(info->columns.size());
        screen.topRow = info->topRow;
    }
    // Every line inside the borders but the headings can show a row.
    screen.pageRows = std::max(1, static_cast<int>(layout.rowOfLine.size()) - 3);
    return screen;
}

WObjHandle NewestTreeWindow() {
    const std::vector<WObjHandle> windows = kx::Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (kx::IsTreeWindow(*it)) return *it;
    return nullptr;
}

int DrawingWidth(const std::vector<std::string>& lines) {
    return lines.empty() ? 0 : static_cast<int>(lines.front().size());
}

void Paint(const std::vector<std::string>& lines, int top, int left) {
    for (std::size_t line = 0; line < lines.size(); ++line)
        mvaddnstr(top + static_cast<int>(line), left, lines[line].c_str(), std::max(0, COLS - left));
}

void Mark(int line, int from, int to, attr_t attributes) {
    if (to > from) mvchgat(line, from, to - from, attributes, 0, nullptr);
}

void Status(const char* text) {
    move(LINES - 1, 0);
    clrtoeol();
    mvaddnstr(LINES - 1, 0, text, COLS);
}

// Where each button of the dialog is drawn, as "[ label ]" on its line.
struct ButtonSpan {
    int line = -1;
    int from = 0;
    int to = 0;
};

ButtonSpan FindButton(const std::vector<std::string>& lines, const std::string& label) {
    const std::string drawn = "[ " + label + " ]";
    for (std::size_t line = lines.size(); line-- > 0;)
        if (const std::size_t at = lines[line].find(drawn); at != std::string::npos)
            return {static_cast<int>(line), static_cast<int>(at), static_cast<int>(at + drawn.size())};
    return {};
}

}  // namespace

struct TerminalInput::State {
    SCREEN* terminal = nullptr;
    TreeSelection selection;
    TreeMouse treeMouse;
    WObjHandle sizedWindow = nullptr;  // the tree window that has been given the terminal's size
    bool resizePending = false;        // the terminal changed size while a dialog was open
    WObjHandle dialogWindow = nullptr;
    DialogState dialog;
    std::deque<std::pair<WObjHandle, kx::Input>> pending;  // the rest of what one key made

    void PaintTree(const kx::DrawnLayout& layout, const std::vector<std::string>& lines);
    void PaintDialog(const std::vector<std::string>& lines, const kx::DrawnLayout& layout, int left);
    std::optional<kx::Input> NextForTree(WObjHandle window);
    std::optional<kx::Input> NextForDialog(WObjHandle window);
};

void TerminalInput::State::PaintTree(const kx::DrawnLayout& layout, const std::vector<std::string>& lines) {
    Paint(lines, 0, 0);
    const int rowEnd = layout.scrollerColumn >= 0 ? layout.scrollerColumn - 1 : DrawingWidth(lines) - 1;
    for (int line = 0; line < static_cast<int>(layout.rowOfLine.size()); ++line) {
        const int row = layout.rowOfLine[static_cast<std::size_t>(line)];
        if (row < 0) continue;
        const attr_t picked = selection.picked == row ? A_UNDERLINE : A_NORMAL;
        if (row != selection.row) {
            Mark(line, 1, rowEnd, picked);
            continue;
        }
        Mark(line, 1, rowEnd, A_BOLD | picked);
        const std::size_t column = static_cast<std::size_t>(selection.column);
        if (column >= layout.cellStarts.size()) continue;
        const int cellEnd = column + 1 < layout.cellStarts.size() ? layout.cellStarts[column + 1] : rowEnd;
        Mark(line, layout.cellStarts[column], cellEnd, A_REVERSE | picked);
    }
}

std::optional<kx::Input> TerminalInput::State::NextForTree(WObjHandle window) {
    // A dialog is modal: once its tree window asks again, it is gone.
    dialogWindow = nullptr;
    if (window != sizedWindow || resizePending) {
        sizedWindow = window;
        resizePending = false;
        return TerminalSize();
    }
    for (;;) {
        const kx::DrawnLayout layout = kx::DrawLayout(window);
        const TreeScreen screen = ScreenOf(window, layout);
        KeepInside(selection, screen);
        erase();
        PaintTree(layout, Lines(kx::Draw(window)));
        Status(selection.picked ? kPickedHelp : kTreeHelp);
        curs_set(0);
        refresh();
        const int ch = getch();
        if (ch == ERR) return std::nullopt;  // the terminal went away
        if (ch == KEY_RESIZE) return TerminalSize();
        std::optional<kx::Input> input;
        if (ch == KEY_MOUSE) {
            if (const std::optional<MouseEvent> mouse = ReadMouse())
                input = treeMouse.Event(selection, screen, layout, *mouse);
        } else if (const std::optional<KeyPress> key = Translate(ch)) {
            input = TreeKey(selection, screen, *key);
        }
        if (input) return input;
    }
}

void TerminalInput::State::PaintDialog(const std::vector<std::string>& lines, const kx::DrawnLayout& layout, int left) {
    const DialogFocus focus = dialog.focus;
    Paint(lines, kDialogTop, left);
    const ButtonSpan focused = FindButton(lines, focus == DialogFocus::Ok ? kOkLabel : kCancelLabel);
    if (focus != DialogFocus::Field && focused.line >= 0)
        Mark(kDialogTop + focused.line, left + focused.from, left + focused.to, A_REVERSE);
    if (layout.fieldLine < 0) return;
    // The field shows the text being edited, scrolled to keep the cursor in view, closed by "]".
    const int width = std::max(1, DrawingWidth(lines) - 2 - layout.fieldColumn);
    const std::size_t start = dialog.field.ViewStart(static_cast<std::size_t>(width));
    std::string shown = dialog.field.Text().substr(start, static_cast<std::size_t>(width));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ') c = '?';
    shown.resize(static_cast<std::size_t>(width), ' ');
    const int line = kDialogTop + layout.fieldLine;
    const int column = left + layout.fieldColumn;
    mvaddnstr(line, column, (shown + "]").c_str(), std::max(0, COLS - column));
    Mark(line, column, column + width, focus == DialogFocus::Field ? A_UNDERLINE : A_NORMAL);
    if (focus == DialogFocus::Field) move(line, column + static_cast<int>(dialog.field.Cursor() - start));
}

std::optional<kx::Input> TerminalInput::State::NextForDialog(WObjHandle window) {
    if (window != dialogWindow) {
        dialogWindow = window;
        std::string text;
        if (const auto info = kx::InspectWindow(window))
            for (WPaneHandle pane : info->panes)
                if (const auto paneInfo = kx::InspectPane(pane))
                    for (ICompHandle comp : paneInfo->components)
                        if (const auto compInfo = kx::InspectComp(comp); compInfo && compInfo->kind == kCompTextField)
                            text = compInfo->text;
        dialog = DialogState{FieldEditor(text)};
    }
    for (;;) {
        erase();
        const WObjHandle tree = NewestTreeWindow();
        const std::vector<std::string> lines = Lines(kx::Draw(window));
        int left = 0;
        if (tree != nullptr) {
            const std::vector<std::string> treeLines = Lines(kx::Draw(tree));
            PaintTree(kx::DrawLayout(tree), treeLines);
            left = std::max(0, (DrawingWidth(treeLines) - DrawingWidth(lines)) / 2);
        }
        Status(kDialogHelp);
        curs_set(dialog.focus == DialogFocus::Field ? 1 : 0);
        PaintDialog(lines, kx::DrawLayout(window), left);
        refresh();
        const ButtonSpan ok = FindButton(lines, kOkLabel);
        const ButtonSpan cancel = FindButton(lines, kCancelLabel);
        const int ch = getch();
        if (ch == ERR) return std::nullopt;
        if (ch == KEY_RESIZE) {
            resizePending = true;
            continue;
        }
        std::vector<kx::Input> inputs;
        if (ch == KEY_MOUSE) {
            const std::optional<MouseEvent> mouse = ReadMouse();
            if (!mouse || mouse->kind != MouseEvent::Kind::Release) continue;
            for (const auto& [span, focus] : {std::pair{ok, DialogFocus::Ok}, std::pair{cancel, DialogFocus::Cancel}})
                if (span.line >= 0 && mouse->line == kDialogTop + span.line && mouse->column >= left + span.from &&
                    mouse->column < left + span.to) {
                    dialog.focus = focus;
                    inputs = DialogKey(dialog, KeyPress{Key::Enter});
                }
        } else if (const std::optional<KeyPress> key = Translate(ch)) {
            inputs = DialogKey(dialog, *key);
        }
        if (inputs.empty()) continue;
        for (std::size_t index = 1; index < inputs.size(); ++index) pending.emplace_back(window, inputs[index]);
        return inputs.front();
    }
}

std::unique_ptr<TerminalInput> TerminalInput::Open(std::string& why) {
    if (std::optional<std::string> problem = TerminalProblem()) {
        why = "the terminal cannot be used: " + *problem;
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->terminal = newterm(nullptr, stdout, stdin);
    if (state->terminal == nullptr) {
        why = "the terminal cannot be used";
        return nullptr;
    }
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMillis);
    // Presses and releases come on their own: clicks, double clicks and drags are told apart here.
    mouseinterval(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    return std::unique_ptr<TerminalInput>(new TerminalInput(std::move(state)));
}

TerminalInput::TerminalInput(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalInput::~TerminalInput() {
    endwin();
    delscreen(state_->terminal);
}

std::optional<kx::Input> TerminalInput::Next(WObjHandle window) {
    State& state = *state_;
    if (!state.pending.empty()) {
        auto [forWindow, input] = std::move(state.pending.front());
        state.pending.pop_front();
        if (forWindow == window) return input;
        state.pending.clear();
    }
    if (kx::IsTreeWindow(window)) return state.NextForTree(window);
    return state.NextForDialog(window);
}

}  // namespace term
