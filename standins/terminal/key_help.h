// The keys of the terminal front end, as `?` lists them and the status line sums them up.
#pragma once

namespace term {

inline constexpr const char* kKeyHelp[] = {
    "Up, Down, Home, End    move the selection",
    "Left, Right            fold and unfold; to the parent, the first child",
    "*, -                   unfold, fold the row and every row below it",
    "PageUp, PageDown       a page up or down (the wheel: three rows)",
    "Tab, Shift-Tab         the next, the previous column",
    "Enter                  edit the cell: rename, or set the weight map",
    "Space                  refresh the tree from the mesh",
    "m                      pick the selected row up to move it (m on it",
    "                       again lets go; on another row, picks that one)",
    "p or Enter, t          drop it onto the selected row; at the top level,",
    "                       before the top-level row the selection is in",
    "u or Ctrl-Z, Ctrl-R    undo the last change, redo what was undone",
    "/, n                   find a row whose name holds a text, the next one",
    "i                      the selected row's name and weight map whole,",
    "                       its number, and the last message",
    "?                      these keys",
    "q, Esc, Ctrl-C         close the window",
    "Mouse: click selects, double click edits, drag drops (below the last",
    "row: at the top level, last), the wheel and the scroller scroll.",
    "",
    "Any key goes back to the window.",
};

// The status line's right end, and its line while a row is picked up; each fits a terminal 80
// columns wide.
inline constexpr const char* kTreeHint = "? keys";
inline constexpr const char* kPickedHelp =
    "picked up: Enter or p drops it onto the selected row, t at the top, Esc lets go";
inline constexpr const char* kDialogHelp =
    "Enter commits  Tab buttons  Esc closes  arrows/Home/End/Backspace/Delete edit";
inline constexpr const char* kFindHelp = "find: ";
// A paste where no text field takes it.
inline constexpr const char* kPasteRefused = "a paste is taken in a text field only: Enter on a cell opens one";
// Shown in the status line while the mesh has changes that no file holds yet.
inline constexpr const char* kUnsavedMark = "\u25cf unsaved";

}  // namespace term
