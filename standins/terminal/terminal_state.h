// The front end's state between inputs, and the parts its files share: the tree window's keys
// and painting (terminal_input.cpp, tree_screen.cpp), finding a row (row_find.cpp) and the dialog
// (dialog_screen.cpp). Private to standins/terminal.
#pragma once

#include <ncurses.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/terminal/close_prompt.h"
#include "standins/terminal/dialog_keys.h"
#include "standins/terminal/field_editor.h"
#include "standins/terminal/pane_rows.h"
#include "standins/terminal/terminal_input.h"
#include "standins/terminal/tree_keys.h"
#include "standins/terminal/tree_rows.h"

namespace term {

inline constexpr int kStatusLines = 1;

struct TerminalInput::State {
    SCREEN* terminal = nullptr;
    UnsavedWork work;
    WeightMapNote weightMapNote;
    TreeSelection selection;
    TreeMouse treeMouse;
    std::optional<SelectionAnchor> anchor;  // where the selection goes once the input is handled
    std::optional<int> selectAfter;         // the row the program says the input concerned
    PaneRows shownRows;                     // the tree window's rows, read through the toolkit
    WObjHandle sizedWindow = nullptr;       // the tree window that has been given the terminal's size
    bool resizePending = false;             // the terminal changed size while a dialog was open
    WObjHandle dialogWindow = nullptr;
    DialogState dialog;
    int dialogTop = 0;                                      // the dialog's top line on the screen
    std::deque<std::pair<WObjHandle, kx::Input>> pending;   // the rest of what one key made
    std::vector<std::pair<std::string, Tone>> notices;      // until the next key
    std::vector<std::pair<std::string, Tone>> lastNotices;  // the last ones shown, for `i`
    bool showingKeys = false;
    bool showingInfo = false;
    std::optional<FieldEditor> finding;
    std::string lastFound;
    std::optional<int> revealing;  // the row found, among every row, while the branches above it open
    std::optional<ClosePrompt> prompt;
    bool promptByInterrupt = false;
    bool promptShown = false;       // drawn once: keys typed from then on are its answers
    bool closeAfterDialog = false;  // Ctrl-C came while a dialog was open
    // How the session ended.
    std::optional<std::string> saveTo;
    bool discarded = false;
    bool interrupted = false;
    int endedBy = 0;  // SIGTERM or SIGHUP

    // The tree window (terminal_input.cpp).
    std::optional<kx::Input> NextForTree(WObjHandle window);
    std::optional<kx::Input> TreeWindowKey(int ch, const TreeScreen& screen, const kx::DrawnLayout& layout);
    std::optional<kx::Input> RequestClose(bool byInterrupt);
    std::optional<kx::Input> PromptKey(int ch);
    void TreePaste();
    // Painting it (tree_screen.cpp).
    void PaintTree(const kx::DrawnLayout& layout, const std::vector<std::string>& lines);
    void PaintStatus(const TreeScreen& screen);
    std::string WeightMapOf(const kx::TreeRow& row) const;  // its text, then what the program says of it
    void ShowInfo(const TreeScreen& screen, int width, int height);
    static std::string NoticeText(const std::vector<std::pair<std::string, Tone>>& shown);
    void PaintTreeWindow(WObjHandle window, const kx::DrawnLayout& layout, const TreeScreen& screen);
    int PaintPrompt(int width, int height);
    // Finding a row (row_find.cpp).
    std::optional<kx::Input> FindKey(int ch, const TreeScreen& screen);
    std::optional<kx::Input> FindNext(const TreeScreen& screen, const std::string& text);
    std::optional<kx::Input> RevealStep(const TreeScreen& screen);
    // The dialog (dialog_screen.cpp).
    std::optional<kx::Input> NextForDialog(WObjHandle window);
    void PaintDialog(const std::vector<std::string>& lines, const kx::DrawnLayout& layout, int left);
    std::optional<kx::Input> DialogInput(int ch, const kx::DrawnLayout& layout, int left);
};

// A drawing's lines, and how many cells wide it is.
std::vector<std::string> Lines(const std::string& text);
int DrawingWidth(const std::vector<std::string>& lines);
// The newest tree window, the one a dialog belongs to.
WObjHandle NewestTreeWindow();
// The cells the tree window needs at its smallest, its status line included.
std::pair<int, int> SmallestTree(WObjHandle window);
bool TooSmall(int columns, int lines);
void SayTooSmall(int columns, int lines);
// The field's text scrolled to keep the cursor in view, `width` cells wide; answers the cursor's
// column in it.
int PaintField(FieldEditor& field, int line, int column, int width, bool focused);

}  // namespace term
