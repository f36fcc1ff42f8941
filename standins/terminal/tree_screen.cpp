// Painting the tree window: the toolkit's drawing with the selection and the picked row marked,
// the status line, and what the front end lays over it (the keys, the find field, the close
// prompt).
#include <algorithm>
#include <cstring>

#include "base/text/display_width.h"
#include "base/text/visible_text.h"
#include "standins/terminal/key_help.h"
#include "standins/terminal/paint.h"
#include "standins/terminal/terminal_state.h"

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
    const text::Charset charset = paint::TextCharset();
    const std::size_t start = field.ViewStart(width, charset);
    const std::string_view rest = std::string_view(field.Text()).substr(start);
    const std::string shown =
        text::VisibleControls(rest.substr(0, text::StartThatFits(rest, std::max(1, width), charset)), charset);
    const int cells = text::TextWidth(shown);
    paint::Text(shown + std::string(static_cast<std::size_t>(std::max(0, width - cells)), ' '), line, column);
    if (focused) paint::Mark(line, column, column + width, Look::Field);
    if (field.Selected()) paint::Mark(line, column, column + cells, Look::Selected);
    return column + text::TextWidth(rest.substr(0, field.Cursor() - start), charset);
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

namespace {

// The text shown, in lines of at most `cells` cells cut between its own characters, so that no
// escape is cut in two.
std::vector<std::string> Wrapped(const std::string& text, int cells, text::Charset charset) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::size_t take = text::StartThatFits(rest, cells, charset);
        if (take == 0) take = text::NextCharacter(rest, 0);
        lines.push_back(text::VisibleControls(rest.substr(0, take), charset));
        rest.remove_prefix(take);
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

std::optional<kx::TreeRow> SelectedRow(const TreeScreen& screen, const TreeSelection& selection) {
    if (selection.row < 0 || selection.row >= screen.RowCount()) return std::nullopt;
    return screen.Row(selection.row);
}

}  // namespace

std::string TerminalInput::State::WeightMapOf(const kx::TreeRow& row) const {
    const std::string note = weightMapNote ? weightMapNote(row.text1) : "";
    return row.text1 + (note.empty() ? "" : " " + note);
}

std::string TerminalInput::State::NoticeText(const std::vector<std::pair<std::string, Tone>>& shown) {
    std::string text;
    for (const auto& [notice, tone] : shown) text += (text.empty() ? "" : "  ") + notice;
    return text;
}

// A notice, until the next key; else the selected row's whole name, and its weight map when both
// fit, with the unsaved changes' mark and the way to the keys at the right.
void TerminalInput::State::PaintStatus(const TreeScreen& screen) {
    const text::Charset charset = paint::TextCharset();
    if (!notices.empty()) {
        const bool refused = std::any_of(notices.begin(), notices.end(),
                                         [](const auto& notice) { return notice.second == Tone::Refused; });
        return paint::Status(text::VisibleControls(NoticeText(notices), charset), refused ? Look::Refused : Look::Note);
    }
    if (selection.picked) return paint::Status(kPickedHelp);
    const bool unsaved = work.changed && work.changed();
    const std::string right = std::string(unsaved ? kUnsavedMark : "") + (unsaved ? "  " : "") + kTreeHint;
    const int room = paint::Columns() - text::TextWidth(right) - 2;
    std::string left;
    if (const std::optional<kx::TreeRow> row = SelectedRow(screen, selection)) {
        const std::string both = text::VisibleControls(row->text0, charset) +
                                 "  weight map: " + text::VisibleControls(WeightMapOf(*row), charset);
        left = text::TextWidth(both) <= room ? both : text::CutInTheMiddle(row->text0, std::max(0, room), charset);
    }
    paint::Status(left);
    const int rightColumn = std::max(0, paint::Columns() - text::TextWidth(right));
    paint::Text(right, paint::Lines() - 1, rightColumn);
    if (unsaved) paint::Mark(paint::Lines() - 1, rightColumn, rightColumn + text::TextWidth(kUnsavedMark), Look::Note);
}

// `i`: what the status line may show cut, whole.
void TerminalInput::State::ShowInfo(const TreeScreen& screen, int width, int height) {
    const int cells = std::max(10, std::min(width, paint::Columns()) - 6);
    std::vector<std::string> lines;
    const auto add = [&](const std::string& title, const std::string& text) {
        lines.push_back(title);
        for (std::string& line : Wrapped(text, cells - 2, paint::TextCharset())) lines.push_back("  " + line);
    };
    if (const std::optional<kx::TreeRow> row = SelectedRow(screen, selection)) {
        add("Name:", row->text0);
        add("Weight map:", WeightMapOf(*row));
        add("Row:", std::to_string(selection.row) + " of the " + std::to_string(screen.RowCount()) +
                        " shown (counted from 0, as scripts and messages count them)");
    }
    add("Last message:", lastNotices.empty() ? "none" : NoticeText(lastNotices));
    lines.emplace_back();
    lines.emplace_back("Any key goes back to the window.");
    paint::Box("Selected row", lines, width, height);
}

// Answers the screen column of the cursor when the prompt shows its field, else -1.
int TerminalInput::State::PaintPrompt(int width, int height) {
    constexpr int kWidestField = 56;
    constexpr int kBoxFrame = 6;  // the box's borders and margins, and the field's brackets
    std::vector<std::string> lines = prompt->Lines();
    for (std::string& line : lines) line = text::VisibleControls(line, paint::TextCharset());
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

void TerminalInput::State::PaintTreeWindow(WObjHandle window, const kx::DrawnLayout& layout, const TreeScreen& screen) {
    const auto [columns, lines] = SmallestTree(window);
    const std::vector<std::string> drawn = Lines(kx::Draw(window));
    erase();
    int cursor = -1;
    if (TooSmall(columns, lines)) {
        SayTooSmall(columns, lines);
    } else {
        PaintTree(layout, drawn);
        PaintStatus(screen);
        if (showingKeys) ShowKeys(DrawingWidth(drawn), static_cast<int>(drawn.size()));
        if (showingInfo) ShowInfo(screen, DrawingWidth(drawn), static_cast<int>(drawn.size()));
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
