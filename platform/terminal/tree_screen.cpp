// Painting the tree window: the toolkit's drawing with the selection and the picked row marked,
// the status line, and what the front end lays over it (the keys, the find field, the close
// prompt).
#include <algorithm>
#include <cstring>

#include "platform/files/visible_text.h"
#include "platform/terminal/key_help.h"
#include "platform/terminal/paint.h"
#include "platform/terminal/terminal_state.h"
#include "platform/text/display_width.h"

namespace term {
namespace {

using paint::Look;

void ShowKeys(int width, int height) {
    paint::Box("Keys", std::vector<std::string>(std::begin(kKeyHelp), std::end(kKeyHelp)), width, height);
}

}  // namespace

// Below what the window needs, the front end says so instead of drawing it cut; in short lines,
// since the terminal is small.
void SayTooSmall(int columns, int lines) {
    paint::Text({"Terminal too small:", "the window needs",
                 std::to_string(columns) + " cols, " + std::to_string(lines) + " lines;",
                 "this one: " + std::to_string(COLS) + ", " + std::to_string(LINES) + ".", "Enlarge it, or",
                 "press q (Esc in", "a dialog)."},
                0, 0);
}

int PaintField(FieldEditor& field, int line, int column, int width, bool focused) {
    const std::size_t start = field.ViewStart(width);
    const std::string_view rest = std::string_view(field.Text()).substr(start);
    std::string shown = files::VisibleControls(rest.substr(0, text::StartThatFits(rest, std::max(1, width))));
    shown = shown.substr(0, text::StartThatFits(shown, std::max(1, width)));
    const int cells = text::TextWidth(shown);
    paint::Text(shown + std::string(static_cast<std::size_t>(std::max(0, width - cells)), ' '), line, column);
    if (focused) paint::Mark(line, column, column + width, Look::Field);
    if (field.Selected()) paint::Mark(line, column, column + cells, Look::Selected);
    return column + text::TextWidth(files::VisibleControls(rest.substr(0, field.Cursor() - start)));
}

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

}  // namespace term
