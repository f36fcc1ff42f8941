// The keys of the terminal front end, as `?` lists them and the status line sums them up.
#pragma once

namespace term {

// Holds the help texts of the terminal front end as constants. No key is handled here, so a change
// to what a key does has to be repeated in these words by hand. The array takes its length from
// its entries, so a line can be added without touching a count.
inline constexpr const char* kKeyHelp[] = {
    "Up, Down, Home, End    move the selection",
    "Left, Right            fold and unfold; to the parent, the first child",
    "PageUp, PageDown       scroll a page (the wheel: three rows)",
    "Tab, Shift-Tab         the next, the previous column",
    "Enter                  edit the cell: rename, or set the weight map",
    "Space                  refresh the tree from the mesh",
    "m                      pick the row up (m again lets go)",
    "p or Enter, t          drop it onto the selected row, at the top level",
    "/, n                   find a row whose name holds a text, the next one",
    "?                      these keys",
    "q, Esc, Ctrl-C         close the window",
    "Mouse: click selects, double click edits, drag drops.",
    "",
    "Any key goes back to the window.",
};

// Each fits a terminal 80 columns wide.
inline constexpr const char* kTreeHelp = "arrows move/fold  Enter edit  Space refresh  m pick  / find  ? keys  q quit";
// Enter drops the row here, while kTreeHelp gives it as editing, so the two texts cannot stand in
// for each other.
inline constexpr const char* kPickedHelp =
    "picked up: Enter or p drops it onto the selected row, t at the top, Esc lets go";
inline constexpr const char* kDialogHelp =
    "Enter commits  Tab buttons  Esc closes  arrows/Home/End/Backspace/Delete edit";
inline constexpr const char* kFindHelp = "find: ";

}  // namespace term
