// The dialog's one-line field as the user edits it: the text, the cursor, and which part of a
// narrow field is shown. Bytes, as the toolkit's texts are 8-bit.
#pragma once

#include <cstddef>
#include <string>

#include "platform/terminal/keys.h"

namespace term {

class FieldEditor {
public:
    explicit FieldEditor(std::string text = {});

    // Applies an editing key (characters, Left, Right, Home, End, Backspace, Delete); answers
    // whether the key was one of those.
    bool Apply(KeyPress key);

    const std::string& Text() const { return text_; }
    std::size_t Cursor() const { return cursor_; }

    // The first character shown in a field `width` characters wide, keeping the cursor inside it
    // and moving the view no more than it must since the last call.
    std::size_t ViewStart(std::size_t width);

private:
    std::string text_;
    std::size_t cursor_ = 0;
    std::size_t viewStart_ = 0;
};

}  // namespace term
