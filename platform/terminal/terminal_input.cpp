// The ncurses side of the front end: painting the toolkit's text drawing with the selection
// marked, reading keys and the mouse, and the terminal's size; the front end's own modes on top
// of the tree window (the keys, finding a row, the close prompt). What a key does in the tree and
// the dialog is decided in tree_keys.cpp and dialog_keys.cpp.
#include "platform/terminal/terminal_input.h"

#include <langinfo.h>
#include <ncurses.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <deque>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/terminal/close_prompt.h"
#include "platform/terminal/dialog_keys.h"
#include "platform/terminal/key_help.h"
#include "platform/terminal/paint.h"
#include "platform/terminal/terminal_check.h"
#include "platform/terminal/tree_keys.h"
#include "platform/terminal/tree_rows.h"

namespace term {
namespace {

using paint::Look;

constexpr int kStatusLines = 1;
constexpr int kEscapeDelayMillis = 25;
constexpr int kDialogTop = 2;  // the dialog's top line on the screen, over the tree's rows
constexpr int kEscapeCode = 27;
constexpr int kDeleteCode = 127;
constexpr int kBackspaceCode = 8;
constexpr int kInterruptKey = -2;  // Ctrl-C: not a code getch answers
// The text drawing's frame is never narrower or lower than this, in cells.
constexpr int kNarrowestFrame = 12;
constexpr int kLowestFrame = 3;

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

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

// The cells of a drawing's line: the drawing is UTF-8, one character a cell.
int Cells(const std::string& line) {
    return static_cast<int>(
        std::count_if(line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

int DrawingWidth(const std::vector<std::string>& lines) { return lines.empty() ? 0 : Cells(lines.front()); }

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

// The next key; Ctrl-C, which comes as a signal, as kInterruptKey; ERR when the terminal went.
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
        const int ch = getch();
        if (ch != ERR) return ch;
        if (!g_interrupted) ++errors;
    }
    return ERR;
}

kx::Input Made(kx::Input::Kind kind) {
    kx::Input input;
    input.kind = kind;
    return input;
}

kx::Input TerminalSize() {
    kx::Input input = Made(kx::Input::Kind::Resize);
    input.width = COLS * kx::kDrawUnitsPerColumn;
    input.height = std::max(0, LINES - kStatusLines) * kx::kDrawUnitsPerLine;
    return input;
}

TreeScreen ScreenOf(WObjHandle window, const kx::DrawnLayout& layout) {
    TreeScreen screen;
    if (const WPaneHandle pane = kx::TreePaneOf(window)) {
        const std::optional<kx::PaneInfo> info = kx::InspectPane(pane);
        screen.rows = kx::TreeRows(pane);
        screen.columns = info ? static_cast<int>(info->columns.size()) : 0;
        screen.topRow = info ? info->topRow : 0;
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

// The cells the tree window needs at its smallest, its status line included.
std::pair<int, int> SmallestTree(WObjHandle window) {
    const std::optional<kx::WindowInfo> info = kx::InspectWindow(window);
    if (!info) return {0, 0};
    return {std::max(kNarrowestFrame, info->minWidth / kx::kDrawUnitsPerColumn),
            std::max(kLowestFrame, info->minHeight / kx::kDrawUnitsPerLine) + kStatusLines};
}

bool TooSmall(int columns, int lines) { return COLS < columns || LINES < lines; }

// Below what the window needs, the front end says so instead of drawing it cut; in short lines,
// since the terminal is small.
void SayTooSmall(int columns, int lines) {
    paint::Text({"Terminal too small:", "the window needs",
                 std::to_string(columns) + " cols, " + std::to_string(lines) + " lines;",
                 "this one: " + std::to_string(COLS) + ", " + std::to_string(LINES) + ".", "Enlarge it, or",
                 "press q (Esc in", "a dialog)."},
                0, 0);
}

void ShowKeys(int width, int height) {
    paint::Box("Keys", std::vector<std::string>(std::begin(kKeyHelp), std::end(kKeyHelp)), width, height);
}

// The field's text scrolled to keep the cursor in view, `width` cells wide; answers the cursor's
// column in it.
int PaintField(FieldEditor& field, int line, int column, int width, bool focused) {
    const std::size_t start = field.ViewStart(static_cast<std::size_t>(std::max(1, width)));
    std::string shown = field.Text().substr(start, static_cast<std::size_t>(std::max(1, width)));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ') c = '?';
    shown.resize(static_cast<std::size_t>(std::max(1, width)), ' ');
    paint::Text(shown, line, column);
    if (focused) paint::Mark(line, column, column + width, Look::Field);
    return column + static_cast<int>(field.Cursor() - start);
}

}  // namespace

struct TerminalInput::State {
    SCREEN* terminal = nullptr;
    struct sigaction previousInterrupt {};
    UnsavedWork work;
    TreeSelection selection;
    TreeMouse treeMouse;
    std::optional<SelectionAnchor> anchor;  // where the selection goes once the input is handled
    WObjHandle sizedWindow = nullptr;       // the tree window that has been given the terminal's size
    bool resizePending = false;             // the terminal changed size while a dialog was open
    WObjHandle dialogWindow = nullptr;
    DialogState dialog;
    std::deque<std::pair<WObjHandle, kx::Input>> pending;  // the rest of what one key made
    std::vector<std::pair<std::string, Tone>> notices;     // until the next key
    bool showingKeys = false;
    std::optional<FieldEditor> finding;
    std::string lastFound;
    std::optional<ClosePrompt> prompt;
    bool promptByInterrupt = false;
    bool closeAfterDialog = false;  // Ctrl-C came while a dialog was open
    // How the session ended.
    std::optional<std::string> saveTo;
    bool discarded = false;
    bool interrupted = false;

    void PaintTree(const kx::DrawnLayout& layout, const std::vector<std::string>& lines);
    void PaintStatus(const char* help);
    void PaintTreeWindow(WObjHandle window, const kx::DrawnLayout& layout);
    int PaintPrompt(int width, int height);
    void PaintDialog(const std::vector<std::string>& lines, const kx::DrawnLayout& layout, int left);
    std::optional<kx::Input> NextForTree(WObjHandle window);
    std::optional<kx::Input> TreeWindowKey(int ch, const TreeScreen& screen, const kx::DrawnLayout& layout);
    std::optional<kx::Input> RequestClose(bool byInterrupt);
    std::optional<kx::Input> PromptKey(int ch);
    std::optional<kx::Input> FindKey(int ch, const TreeScreen& screen);
    std::optional<kx::Input> FindNext(const TreeScreen& screen, const std::string& text);
    std::optional<kx::Input> NextForDialog(WObjHandle window);
    std::optional<kx::Input> DialogInput(int ch, const kx::DrawnLayout& layout, int left);
};

void TerminalInput::State::PaintTree(const kx::DrawnLayout& layout, const std::vector<std::string>& lines) {
    paint::Text(lines, 0, 0);
    const int rowEnd = layout.scrollerColumn >= 0 ? layout.scrollerColumn - 1 : DrawingWidth(lines) - 1;
    for (int line = 0; line < static_cast<int>(layout.rowOfLine.size()); ++line) {
        const int row = layout.rowOfLine[static_cast<std::size_t>(line)];
        if (row < 0) continue;
        const bool picked = selection.picked == row;
        if (row != selection.row) {
            if (picked) paint::Mark(line, 1, rowEnd, Look::Picked);
            continue;
        }
        paint::Mark(line, 1, rowEnd, Look::SelectedRow, picked);
        const std::size_t column = static_cast<std::size_t>(selection.column);
        if (column >= layout.cellStarts.size()) continue;
        const int cellEnd = column + 1 < layout.cellStarts.size() ? layout.cellStarts[column + 1] : rowEnd;
        paint::Mark(line, layout.cellStarts[column], cellEnd, Look::SelectedCell, picked);
    }
}

void TerminalInput::State::PaintStatus(const char* help) {
    if (notices.empty()) return paint::Status(help);
    std::string text;
    bool refused = false;
    for (const auto& [notice, tone] : notices) {
        text += (text.empty() ? "" : "  ") + notice;
        refused = refused || tone == Tone::Refused;
    }
    paint::Status(text, refused ? Look::Refused : Look::Note);
}

// Answers the screen column of the cursor when the prompt shows its field, else -1.
int TerminalInput::State::PaintPrompt(int width, int height) {
    constexpr int kWidestField = 56;
    constexpr int kBoxFrame = 6;  // the box's borders and margins, and the field's brackets
    std::vector<std::string> lines = prompt->Lines();
    const int fieldLine = prompt->FieldLine();
    const int fieldWidth = std::max(8, std::min(kWidestField, paint::Columns() - kBoxFrame));
    // The field's line holds its place in the box, wide enough for the field.
    if (fieldLine >= 0)
        lines[static_cast<std::size_t>(fieldLine)] = std::string(static_cast<std::size_t>(fieldWidth + 2), ' ');
    const paint::Cell at = paint::Box("Unsaved changes", lines, width, height);
    if (fieldLine < 0) return -1;
    const int line = at.line + fieldLine;
    paint::Text("[", line, at.column);
    const int cursor = PaintField(prompt->Field(), line, at.column + 1, fieldWidth, true);
    paint::Text("]", line, at.column + 1 + fieldWidth);
    move(line, cursor);
    return cursor;
}

std::optional<kx::Input> TerminalInput::State::RequestClose(bool byInterrupt) {
    if (work.unsaved && work.unsaved()) {
        prompt.emplace(work.input, work.suggested, work.check);
        promptByInterrupt = byInterrupt;
        return std::nullopt;
    }
    interrupted = interrupted || byInterrupt;
    return Made(kx::Input::Kind::Close);
}

std::optional<kx::Input> TerminalInput::State::PromptKey(int ch) {
    std::optional<KeyPress> key = Translate(ch);
    const CloseAnswer answer = ch == kInterruptKey ? prompt->Interrupt()
                               : key               ? prompt->Key(*key)
                                                   : CloseAnswer::Undecided;
    switch (answer) {
        case CloseAnswer::Undecided: return std::nullopt;
        case CloseAnswer::GoBack: prompt.reset(); return std::nullopt;
        case CloseAnswer::Discard: discarded = true; break;
        case CloseAnswer::Write: saveTo = prompt->Path(); break;
    }
    interrupted = interrupted || promptByInterrupt;
    prompt.reset();
    return Made(kx::Input::Kind::Close);
}

// The selection goes to the row found; a scroll brings it into view when it is out of it.
std::optional<kx::Input> TerminalInput::State::FindNext(const TreeScreen& screen, const std::string& text) {
    if (text.empty()) return std::nullopt;
    lastFound = text;
    const std::optional<int> row = NextRowNamed(screen.rows, selection.row, text);
    if (!row) {
        notices.emplace_back("no row shown has \"" + text + "\" in its name", Tone::Note);
        return std::nullopt;
    }
    selection.row = *row;
    return Follow(selection, screen);
}

std::optional<kx::Input> TerminalInput::State::FindKey(int ch, const TreeScreen& screen) {
    const std::optional<KeyPress> key = Translate(ch);
    if (ch == kInterruptKey || (key && key->key == Key::Escape)) {
        finding.reset();
        return std::nullopt;
    }
    if (!key) return std::nullopt;
    if (key->key != Key::Enter) {
        finding->Apply(*key);
        return std::nullopt;
    }
    // An empty text looks for the last one again.
    const std::string text = finding->Text().empty() ? lastFound : finding->Text();
    finding.reset();
    return FindNext(screen, text);
}

std::optional<kx::Input> TerminalInput::State::TreeWindowKey(int ch, const TreeScreen& screen,
                                                             const kx::DrawnLayout& layout) {
    if (ch == kInterruptKey) return RequestClose(true);
    std::optional<kx::Input> input;
    if (ch == KEY_MOUSE) {
        if (const std::optional<MouseEvent> mouse = ReadMouse())
            input = treeMouse.Event(selection, screen, layout, *mouse);
    } else if (const std::optional<KeyPress> key = Translate(ch)) {
        if (key->key == Key::Char && key->ch == '?') {
            showingKeys = true;
            return std::nullopt;
        }
        if (key->key == Key::Char && key->ch == '/') {
            finding.emplace();
            return std::nullopt;
        }
        if (key->key == Key::Char && key->ch == 'n') return FindNext(screen, lastFound);
        input = TreeKey(selection, screen, *key);
    }
    if (input && input->kind == kx::Input::Kind::Close) return RequestClose(false);
    return input;
}

void TerminalInput::State::PaintTreeWindow(WObjHandle window, const kx::DrawnLayout& layout) {
    const auto [columns, lines] = SmallestTree(window);
    const std::vector<std::string> drawn = Lines(kx::Draw(window));
    erase();
    int cursor = -1;
    if (TooSmall(columns, lines)) {
        SayTooSmall(columns, lines);
    } else {
        PaintTree(layout, drawn);
        PaintStatus(selection.picked ? kPickedHelp : kTreeHelp);
        if (showingKeys) ShowKeys(DrawingWidth(drawn), static_cast<int>(drawn.size()));
        if (finding) {
            const int column = static_cast<int>(std::strlen(kFindHelp));
            paint::Status(kFindHelp);
            cursor = PaintField(*finding, paint::Lines() - 1, column, paint::Columns() - column - 1, false);
            move(paint::Lines() - 1, cursor);
        }
    }
    // The prompt shows even in a terminal too small for the window: the user is answering it.
    if (prompt) cursor = PaintPrompt(DrawingWidth(drawn), static_cast<int>(drawn.size()));
    curs_set(cursor >= 0 ? 1 : 0);
    refresh();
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
        std::optional<kx::Input> input;
        if (anchor) {
            Reselect(selection, screen, *anchor);
            anchor.reset();
            input = Follow(selection, screen);
        } else if (closeAfterDialog) {
            closeAfterDialog = false;
            input = RequestClose(true);
        } else {
            PaintTreeWindow(window, layout);
            const int ch = ReadKey();
            if (ch == ERR) return std::nullopt;  // the terminal went away
            if (ch == KEY_RESIZE) return TerminalSize();
            notices.clear();
            if (prompt) input = PromptKey(ch);
            else if (showingKeys) showingKeys = false;
            else if (finding) input = FindKey(ch, screen);
            else input = TreeWindowKey(ch, screen, layout);
        }
        if (!input) continue;
        if (input->kind != kx::Input::Kind::Close) anchor = AnchorFor(*input, screen, selection);
        return input;
    }
}

void TerminalInput::State::PaintDialog(const std::vector<std::string>& lines, const kx::DrawnLayout& layout, int left) {
    const DialogFocus focus = dialog.focus;
    paint::Text(lines, kDialogTop, left);
    const int focusedIndex = focus == DialogFocus::Ok ? kOkButton : kCancelButton;
    for (const kx::DrawnButton& button : layout.buttons)
        if (focus != DialogFocus::Field && button.index == focusedIndex)
            paint::Mark(kDialogTop + button.line, left + button.from, left + button.to, Look::Focused);
    if (layout.fieldLine < 0) return;
    // The field shows the text being edited, closed by "]".
    const int width = std::max(1, DrawingWidth(lines) - 2 - layout.fieldColumn);
    const int line = kDialogTop + layout.fieldLine;
    const int column = left + layout.fieldColumn;
    const int cursor = PaintField(dialog.field, line, column, width, focus == DialogFocus::Field);
    paint::Text("]", line, column + width);
    if (focus == DialogFocus::Field) move(line, cursor);
}

std::optional<kx::Input> TerminalInput::State::DialogInput(int ch, const kx::DrawnLayout& layout, int left) {
    if (ch == kInterruptKey) {
        // Ctrl-C closes the tree window as q does: the dialog goes first.
        closeAfterDialog = true;
        return Made(kx::Input::Kind::Dismiss);
    }
    std::vector<kx::Input> inputs;
    if (ch == KEY_MOUSE) {
        const std::optional<MouseEvent> mouse = ReadMouse();
        if (!mouse || mouse->kind != MouseEvent::Kind::Release) return std::nullopt;
        for (const kx::DrawnButton& button : layout.buttons)
            if (mouse->line == kDialogTop + button.line && mouse->column >= left + button.from &&
                mouse->column < left + button.to) {
                dialog.focus = button.index == kOkButton ? DialogFocus::Ok : DialogFocus::Cancel;
                inputs = DialogKey(dialog, KeyPress{Key::Enter});
            }
    } else if (const std::optional<KeyPress> key = Translate(ch)) {
        inputs = DialogKey(dialog, *key);
    }
    if (inputs.empty()) return std::nullopt;
    for (std::size_t index = 1; index < inputs.size(); ++index) pending.emplace_back(dialogWindow, inputs[index]);
    return inputs.front();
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
        const std::vector<std::string> lines = Lines(kx::Draw(window));
        const kx::DrawnLayout layout = kx::DrawLayout(window);
        const WObjHandle tree = NewestTreeWindow();
        const int treeWidth = tree != nullptr ? DrawingWidth(Lines(kx::Draw(tree))) : 0;
        const int left = std::max(0, (treeWidth - DrawingWidth(lines)) / 2);
        const auto [treeColumns, treeLines] = tree != nullptr ? SmallestTree(tree) : std::pair{0, 0};
        const int columns = std::max(treeColumns, left + DrawingWidth(lines));
        const int needed = std::max(treeLines, kDialogTop + static_cast<int>(lines.size()) + kStatusLines);
        erase();
        if (TooSmall(columns, needed)) {
            SayTooSmall(columns, needed);
            curs_set(0);
        } else {
            if (tree != nullptr) PaintTree(kx::DrawLayout(tree), Lines(kx::Draw(tree)));
            paint::Status(kDialogHelp);
            curs_set(dialog.focus == DialogFocus::Field ? 1 : 0);
            PaintDialog(lines, layout, left);
        }
        refresh();
        const int ch = ReadKey();
        if (ch == ERR) return std::nullopt;
        if (ch == KEY_RESIZE) {
            resizePending = true;
            continue;
        }
        if (std::optional<kx::Input> input = DialogInput(ch, layout, left)) return input;
    }
}

std::unique_ptr<TerminalInput> TerminalInput::Open(std::string& why, UnsavedWork work) {
    if (std::optional<std::string> problem = TerminalProblem()) {
        why = "the terminal cannot be used: " + *problem;
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->work = std::move(work);
    std::setlocale(LC_CTYPE, "");
    const bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Ours before ncurses starts, so that it keeps its hands off Ctrl-C; no restart, so that a
    // wait for a key ends at once.
    struct sigaction interrupt {};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, &state->previousInterrupt);
    g_interrupted = 0;
    state->terminal = newterm(nullptr, stdout, stdin);
    if (state->terminal == nullptr) {
        sigaction(SIGINT, &state->previousInterrupt, nullptr);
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
    paint::Start(unicode);
    return std::unique_ptr<TerminalInput>(new TerminalInput(std::move(state)));
}

TerminalInput::TerminalInput(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalInput::~TerminalInput() {
    endwin();
    delscreen(state_->terminal);
    sigaction(SIGINT, &state_->previousInterrupt, nullptr);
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

void TerminalInput::Notice(const std::string& text, Tone tone) { state_->notices.emplace_back(text, tone); }

const std::optional<std::string>& TerminalInput::SaveTo() const { return state_->saveTo; }
bool TerminalInput::Discarded() const { return state_->discarded; }
bool TerminalInput::Interrupted() const { return state_->interrupted; }

}  // namespace term
