/*
 * Writes text into the ncurses screen, then changes the attributes of cells already there, so a
 * caller draws with Text or Box first and lays looks over it with Mark. Start comes before any
 * drawing: the two flags it sets decide whether text is turned into ASCII and whether looks use
 * colour pairs. Nothing here refreshes the screen, so changes show at the next refresh.
 */
#include "standins/terminal/paint.h"

#include <ncurses.h>

#include <algorithm>

#include "standins/terminal/screen_text.h"

namespace term::paint {
namespace {

bool g_unicode = false;
bool g_colour = false;

// From 1, because ncurses keeps pair 0 for the default colours.
enum Pair : short { kPairSelected = 1, kPairPicked, kPairNote, kPairRefused };

struct Style {
    attr_t attributes;
    short pair;  // 0: none, or no colour in this terminal
};

Style StyleOf(Look look) {
    switch (look) {
        case Look::SelectedRow: return {A_BOLD, kPairSelected};
        case Look::SelectedCell: return {A_REVERSE, 0};
        case Look::Picked: return {A_UNDERLINE, kPairPicked};
        case Look::Focused: return {A_REVERSE, 0};
        case Look::Field: return {A_UNDERLINE, 0};
        case Look::Selected: return {A_REVERSE, 0};
        case Look::Note: return {A_BOLD, kPairNote};
        case Look::Refused: return {A_BOLD, kPairRefused};
    }
    return {A_NORMAL, 0};
}

// The ASCII form has one character for each cell, two for a wide character, so its length is the
// width.
int TextWidth(const std::string& text) { return static_cast<int>(ScreenText(text, false).size()); }

// How many of the characters fit in `cells` cells.
int CharactersIn(const std::wstring& shown, int cells) {
    int used = 0;
    std::size_t count = 0;
    for (; count < shown.size(); ++count) {
        used += std::max(0, ScreenCells(shown[count]));
        // A wide character that would cross the limit is left out whole: two of them in 3 cells
        // reach 2, then 4, so the answer is 1.
        if (used > cells) break;
    }
    return static_cast<int>(count);
}

}  // namespace

void Start(bool unicode) {
    g_unicode = unicode;
    g_colour = has_colors() && start_color() == OK;
    if (!g_colour) return;
    // Lets -1 below stand for the terminal's own background.
    use_default_colors();
    init_pair(kPairSelected, COLOR_CYAN, -1);
    init_pair(kPairPicked, COLOR_YELLOW, -1);
    init_pair(kPairNote, COLOR_YELLOW, -1);
    init_pair(kPairRefused, COLOR_RED, -1);
}

bool Unicode() { return g_unicode; }

text::Charset TextCharset() { return g_unicode ? text::Charset::Utf8 : text::Charset::Ascii; }

int Columns() { return COLS; }
int Lines() { return LINES; }

void Text(const std::string& line, int top, int left, int most) {
    if (top < 0 || top >= LINES || left >= COLS) return;
    const std::wstring shown = ScreenText(text::VisibleControls(line), g_unicode);
    const int cells = most >= 0 ? std::min(most, COLS - left) : COLS - left;
    const int characters = CharactersIn(shown, cells);
    if (characters > 0) mvaddnwstr(top, left, shown.c_str(), characters);
}

void Text(const std::vector<std::string>& lines, int top, int left) {
    for (std::size_t line = 0; line < lines.size(); ++line) Text(lines[line], top + static_cast<int>(line), left);
}

void Mark(int line, int from, int to, Look look, bool picked) {
    to = std::min(to, COLS);
    if (to <= from || line < 0 || line >= LINES) return;
    Style style = StyleOf(look);
    if (picked) {
        style.attributes |= StyleOf(Look::Picked).attributes;
        if (look != Look::SelectedCell) style.pair = StyleOf(Look::Picked).pair;
    }
    // Replaces the cells' attributes and leaves their characters, so a look from an earlier Mark
    // is lost unless `style` holds it too.
    mvchgat(line, from, to - from, style.attributes, g_colour ? style.pair : 0, nullptr);
}

Cell Box(const std::string& title, const std::vector<std::string>& lines, int width, int height) {
    int inner = TextWidth(title) + 4;
    for (const std::string& line : lines) inner = std::max(inner, TextWidth(line));
    // With a title of 4 cells and a longest line of 20 on 80 columns, inner is 22, a blank on each
    // side of the text, and the box 24.
    inner = std::min(inner + 2, std::max(0, COLS - 2));
    const int boxWidth = inner + 2;
    const int boxHeight = static_cast<int>(lines.size()) + 2;
    const int top = std::max(0, (std::min(height, LINES - 1) - boxHeight) / 2);
    const int left = std::max(0, (std::min(width, COLS) - boxWidth) / 2);
    std::string border = "+- " + title + " ";
    border += std::string(static_cast<std::size_t>(std::max(0, boxWidth - 1 - TextWidth(border))), '-') + "+";
    Text(border, top, left);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const int at = top + 1 + static_cast<int>(line);
        Text("|" + std::string(static_cast<std::size_t>(inner), ' ') + "|", at, left);
        Text(lines[line], at, left + 2, inner - 2);
        if (left + boxWidth - 1 < COLS) mvaddch(at, left + boxWidth - 1, '|');
    }
    Text("+" + std::string(static_cast<std::size_t>(inner), '-') + "+", top + boxHeight - 1, left);
    return {top + 1, left + 2};
}

void Status(const std::string& text) {
    // Cleared first, or the tail of a longer earlier text would stay.
    move(LINES - 1, 0);
    clrtoeol();
    Text(text, LINES - 1, 0);
}

void Status(const std::string& text, Look look) {
    Status(text);
    Mark(LINES - 1, 0, std::min(COLS, TextWidth(text)), look);
}

}  // namespace term::paint
