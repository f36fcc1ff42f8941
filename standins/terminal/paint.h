// Drawing on the terminal with ncurses: the toolkit's text drawing, looks laid over parts of it,
// the boxes the front end draws itself (the keys, the close prompt) and the status line. Colour
// where the terminal has it; every look also reads without colour (bold, reverse, underline).
#pragma once

#include <string>
#include <vector>

#include "base/text/visible_text.h"

namespace term::paint {

enum class Look {
    SelectedRow,   // the row the selection is on
    SelectedCell,  // the selected cell itself
    Picked,        // the row picked up with m (laid over the others)
    Focused,       // the dialog's focused button
    Field,         // a text field being edited
    Selected,      // a field's text while it is selected
    Note,          // a notice in the status line
    Refused,       // a refused action in the status line
};

// After the terminal is taken over: colours when it has them; whether characters outside ASCII
// can be shown (the locale is UTF-8).
void Start(bool unicode);
bool Unicode();
// How texts from files are shown: in ASCII where characters outside it cannot be.
text::Charset TextCharset();

// The lines of a drawing with its top left corner at that cell, cut at the terminal's edge (and
// after `most` cells). The lines are shown already; a display code left in one is shown escaped
// all the same, so that none reaches the terminal.
void Text(const std::vector<std::string>& lines, int top, int left);
void Text(const std::string& line, int top, int left, int most = -1);
// Cells [from, to) of a screen line take the look; `picked` adds the picked row's look.
void Mark(int line, int from, int to, Look look, bool picked = false);

// A framed box of text centred over the area [0, width) x [0, height), titled on its frame;
// answers the screen cell where its first text line begins.
struct Cell {
    int line = 0;
    int column = 0;
};
Cell Box(const std::string& title, const std::vector<std::string>& lines, int width, int height);

void Status(const std::string& text);
void Status(const std::string& text, Look look);

int Columns();
int Lines();

}  // namespace term::paint
