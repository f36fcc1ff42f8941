// The front end's set-up and its turn in the toolkit's pump: it takes the terminal over, gives
// the tree window the terminal's size, and turns each key into toolkit input, painting before it
// waits. Reading keys is key_reading.cpp's, painting tree_screen.cpp's, finding rows
// row_find.cpp's, the dialog dialog_screen.cpp's; what a key does in the tree and the dialog is
// decided in tree_keys.cpp and dialog_keys.cpp.
#include "standins/terminal/terminal_input.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <sstream>

#include "base/problems/located_problem.h"
#include "base/text/display_width.h"
#include "standins/terminal/key_help.h"
#include "standins/terminal/key_reading.h"
#include "standins/terminal/paint.h"
#include "standins/terminal/terminal_check.h"
#include "standins/terminal/terminal_state.h"

namespace term {
namespace {

// The text drawing's frame is never narrower or lower than this, in cells.
constexpr int kNarrowestFrame = 12;
constexpr int kLowestFrame = 3;

kx::Input TerminalSize() {
    return kx::Input::Resize(COLS * kx::kDrawUnitsPerColumn, std::max(0, LINES - kStatusLines) * kx::kDrawUnitsPerLine);
}

TreeScreen ScreenOf(WObjHandle window, const kx::DrawnLayout& layout, PaneRows& rows) {
    TreeScreen screen;
    rows = PaneRows(kx::TreePaneOf(window));
    screen.rows = &rows;
    if (const WPaneHandle pane = kx::TreePaneOf(window)) {
        const std::optional<kx::PaneInfo> info = kx::InspectPane(pane);
        screen.columns = info ? static_cast<int>(info->columns.size()) : 0;
        screen.topRow = info ? info->topRow : 0;
    }
    // Every line inside the borders but the headings can show a row.
    screen.pageRows = std::max(1, static_cast<int>(layout.rowOfLine.size()) - 3);
    return screen;
}

// Ctrl-Z is the window's undo while the window is open, not the terminal's suspend: the terminal's
// suspend character is turned off in the mode ncurses keeps for the window, and the terminal's own
// mode, which ncurses puts back when the window goes, keeps it.
void TakeSuspendKey() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0) def_prog_mode();
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The cells of a drawing's line.
int DrawingWidth(const std::vector<std::string>& lines) { return lines.empty() ? 0 : text::TextWidth(lines.front()); }

WObjHandle NewestTreeWindow() {
    const std::vector<WObjHandle> windows = kx::Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (kx::IsTreeWindow(*it)) return *it;
    return nullptr;
}

std::pair<int, int> SmallestTree(WObjHandle window) {
    const std::optional<kx::WindowInfo> info = kx::InspectWindow(window);
    if (!info) return {0, 0};
    return {std::max(kNarrowestFrame, info->minWidth / kx::kDrawUnitsPerColumn),
            std::max(kLowestFrame, info->minHeight / kx::kDrawUnitsPerLine) + kStatusLines};
}

bool TooSmall(int columns, int lines) { return COLS < columns || LINES < lines; }

std::optional<kx::Input> TerminalInput::State::RequestClose(bool byInterrupt) {
    if (work.unsaved && work.unsaved()) {
        prompt.emplace(work.input, work.suggested, work.check);
        promptByInterrupt = byInterrupt;
        promptShown = false;
        return std::nullopt;
    }
    interrupted = interrupted || byInterrupt;
    return kx::Input::Close();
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
    return kx::Input::Close();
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
        if (key->key == Key::Char && key->ch == 'i') {
            showingInfo = true;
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

// A paste is text for a field: the close prompt's file name, the find text. Anywhere else in the
// tree window it is no keys, and the status line says so.
void TerminalInput::State::TreePaste() {
    if (prompt && prompt->FieldLine() >= 0) prompt->Field().Paste(PastedText());
    else if (finding) finding->Paste(PastedText());
    else if (!prompt) notices.emplace_back(kPasteRefused, Tone::Note);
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
        const TreeScreen screen = ScreenOf(window, layout, shownRows);
        KeepInside(selection, screen);
        std::optional<kx::Input> input;
        if (selectAfter) {
            // The program knows which row the input concerned, where the rows cannot tell.
            anchor.reset();
            selection.row = *selectAfter;
            selectAfter.reset();
            KeepInside(selection, screen);
            input = Follow(selection, screen);
        } else if (anchor) {
            Reselect(selection, screen, *anchor);
            anchor.reset();
            input = Follow(selection, screen);
        } else if (revealing) {
            input = RevealStep(screen);
            revealing.reset();  // shown now, or gone with a change of the tree
        } else if (closeAfterDialog) {
            closeAfterDialog = false;
            input = endedBy != 0 ? kx::Input::Close() : RequestClose(true);
        } else {
            PaintTreeWindow(window, layout, screen);
            // The prompt answers only keys typed once it shows, never those typed before.
            if (prompt && !promptShown) {
                DropTypedKeys();
                promptShown = true;
            }
            const int ch = ReadKey();
            if (ch == ERR) return std::nullopt;  // the terminal went away
            // Nobody is there to answer a prompt: the window closes as it stands.
            if (ch == kEndKey) {
                endedBy = EndingSignal();
                prompt.reset();
                return kx::Input::Close();
            }
            if (ch == KEY_RESIZE) return TerminalSize();
            if (!notices.empty()) lastNotices = std::move(notices);
            notices.clear();
            if (ch == kPasteKey) TreePaste();
            else if (prompt) input = PromptKey(ch);
            else if (showingKeys) showingKeys = false;
            else if (showingInfo) showingInfo = false;
            else if (finding) input = FindKey(ch, screen);
            else input = TreeWindowKey(ch, screen, layout);
        }
        if (!input) continue;
        // A scroll moves the view only: the selection may leave it.
        if (input->kind != kx::Input::Kind::Close && input->kind != kx::Input::Kind::Scroll)
            anchor = AnchorFor(*input, screen, selection);
        return input;
    }
}

std::unique_ptr<TerminalInput> TerminalInput::Open(UnsavedWork work, WeightMapNote weightMapNote) {
    CheckTerminal();
    auto state = std::make_unique<State>();
    state->work = std::move(work);
    state->weightMapNote = std::move(weightMapNote);
    std::setlocale(LC_CTYPE, "");
    const bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Ours before ncurses starts, so that it keeps its hands off Ctrl-C; no restart, so that a
    // wait for a key ends at once.
    CatchInterrupt();
    state->terminal = newterm(nullptr, stdout, stdin);
    if (state->terminal == nullptr) {
        RestoreInterrupt();
        throw problems::ProblemError("the terminal cannot be used");
    }
    cbreak();
    noecho();
    nonl();
    TakeSuspendKey();
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMillis);
    StartMarkingPastes();
    // Presses and releases come on their own: clicks, double clicks and drags are told apart here.
    mouseinterval(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    paint::Start(unicode);
    kx::SetAsciiDrawing(!unicode);
    return std::unique_ptr<TerminalInput>(new TerminalInput(std::move(state)));
}

TerminalInput::TerminalInput(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalInput::~TerminalInput() {
    endwin();
    StopMarkingPastes();
    delscreen(state_->terminal);
    RestoreInterrupt();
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

void TerminalInput::Select(int row) { state_->selectAfter = row; }

const std::optional<std::string>& TerminalInput::SaveTo() const { return state_->saveTo; }
bool TerminalInput::Discarded() const { return state_->discarded; }
bool TerminalInput::Interrupted() const { return state_->interrupted; }
int TerminalInput::EndedBy() const { return state_->endedBy; }

}  // namespace term
