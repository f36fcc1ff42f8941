// The one-line fields the front end edits (the dialog's, the find text, the close prompt's file
// name): the text, the cursor, and which part of a narrow field is shown. The text is UTF-8 and is
// edited by character: the cursor never stands inside a character, nor between a letter and its
// combining accents.
#pragma once

#include <cstddef>
#include <string>

#include "base/text/visible_text.h"
#include "standins/terminal/keys.h"

namespace term {

class FieldEditor {
public:
    // A field that starts `selected` holds its text as desktop fields do when they open: typing
    // replaces it, Backspace or Delete clears it, an arrow key, Home or End keeps it and puts the
    // cursor at its start or its end.
    explicit FieldEditor(std::string text = {}, bool selected = false);

    // Applies an editing key (characters, Left, Right, Home, End, Backspace, Delete, Ctrl-U, which
    // clears the field); answers whether the key was one of those.
    bool Apply(KeyPress key);

    // Puts a paste in at the cursor, over a selected text, as if it were typed: a line break at its
    // end is left out, any other line break or tab is a space (the field is one line), and other
    // display codes are left out.
    void Paste(std::string_view pasted);

    const std::string& Text() const { return text_; }
    std::size_t Cursor() const { return cursor_; }  // a byte of Text()
    bool Selected() const { return selected_; }

    // The byte where a field `width` cells wide begins to show the text as shown in the charset,
    // keeping the cursor inside it and moving the view no more than it must since the last call.
    std::size_t ViewStart(int width, text::Charset charset = text::Charset::Utf8);

private:
    void Clear();

    std::string text_;
    std::size_t cursor_ = 0;
    bool selected_ = false;
    std::size_t viewStart_ = 0;
};

}  // namespace term
