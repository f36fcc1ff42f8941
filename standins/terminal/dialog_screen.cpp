// The text dialog in the terminal: drawn over the tree window, its field edited here and handed
// to the toolkit when it is committed.
#include <algorithm>

#include "standins/terminal/key_help.h"
#include "standins/terminal/key_reading.h"
#include "standins/terminal/paint.h"
#include "standins/terminal/terminal_state.h"

namespace term {
namespace {

using paint::Look;

constexpr int kDialogTop = 2;  // where the dialog goes when the edited row is not shown

// The dialog goes just below the row it edits, or just above it when there is no room below, so
// that the row stays in sight; a row out of view (or no tree window: no lines) leaves it under the
// headings.
int DialogTopFor(const kx::DrawnLayout& treeLayout, int selectedRow, int dialogLines) {
    const auto line = std::find(treeLayout.rowOfLine.begin(), treeLayout.rowOfLine.end(), selectedRow);
    if (line == treeLayout.rowOfLine.end()) return kDialogTop;
    const int rowLine = static_cast<int>(line - treeLayout.rowOfLine.begin());
    if (rowLine + 1 + dialogLines <= LINES - kStatusLines) return rowLine + 1;
    return std::max(0, rowLine - dialogLines);
}

}  // namespace

void TerminalInput::State::PaintDialog(const std::vector<std::string>& lines, const kx::DrawnLayout& layout, int left) {
    const DialogFocus focus = dialog.focus;
    paint::Text(lines, dialogTop, left);
    const int focusedIndex = focus == DialogFocus::Ok ? kOkButton : kCancelButton;
    for (const kx::DrawnButton& button : layout.buttons)
        if (focus != DialogFocus::Field && button.index == focusedIndex)
            paint::Mark(dialogTop + button.line, left + button.from, left + button.to, Look::Focused);
    if (layout.fieldLine < 0) return;
    // The field shows the text being edited, closed by "]".
    const int width = std::max(1, DrawingWidth(lines) - 2 - layout.fieldColumn);
    const int line = dialogTop + layout.fieldLine;
    const int column = left + layout.fieldColumn;
    const int cursor = PaintField(dialog.field, line, column, width, focus == DialogFocus::Field);
    paint::Text("]", line, column + width);
    if (focus == DialogFocus::Field) move(line, cursor);
}

std::optional<kx::Input> TerminalInput::State::DialogInput(int ch, const kx::DrawnLayout& layout, int left) {
    if (ch == kInterruptKey || ch == kEndKey) {
        // Ctrl-C closes the tree window as q does, SIGTERM and SIGHUP without a prompt: the dialog
        // goes first.
        if (ch == kEndKey) endedBy = EndingSignal();
        closeAfterDialog = true;
        return kx::Input::Dismiss();
    }
    if (ch == kPasteKey) {
        if (dialog.focus == DialogFocus::Field) dialog.field.Paste(PastedText());
        return std::nullopt;
    }
    std::vector<kx::Input> inputs;
    if (ch == KEY_MOUSE) {
        const std::optional<MouseEvent> mouse = ReadMouse();
        if (!mouse || mouse->kind != MouseEvent::Kind::Release) return std::nullopt;
        for (const kx::DrawnButton& button : layout.buttons)
            if (mouse->line == dialogTop + button.line && mouse->column >= left + button.from &&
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
        dialog = DialogState{FieldEditor(text, true)};
    }
    for (;;) {
        const std::vector<std::string> lines = Lines(kx::Draw(window));
        const kx::DrawnLayout layout = kx::DrawLayout(window);
        // The tree window behind it, drawn once a key.
        const WObjHandle tree = NewestTreeWindow();
        const std::vector<std::string> treeDrawn = tree != nullptr ? Lines(kx::Draw(tree)) : std::vector<std::string>{};
        const kx::DrawnLayout treeLayout = tree != nullptr ? kx::DrawLayout(tree) : kx::DrawnLayout{};
        const int left = std::max(0, (DrawingWidth(treeDrawn) - DrawingWidth(lines)) / 2);
        const auto [treeColumns, treeLines] = tree != nullptr ? SmallestTree(tree) : std::pair{0, 0};
        const int columns = std::max(treeColumns, left + DrawingWidth(lines));
        dialogTop = DialogTopFor(treeLayout, selection.row, static_cast<int>(lines.size()));
        const int needed = std::max(treeLines, dialogTop + static_cast<int>(lines.size()) + kStatusLines);
        erase();
        if (TooSmall(columns, needed)) {
            SayTooSmall(columns, needed);
            curs_set(0);
        } else {
            if (tree != nullptr) PaintTree(treeLayout, treeDrawn);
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

}  // namespace term
