// What the keys do in the text dialog: edit the field, move between the field and the buttons,
// commit or close. The inputs come in the order the toolkit must receive them.
#pragma once

#include <vector>

#include "standins/kxtools3/driver.h"
#include "standins/terminal/field_editor.h"
#include "standins/terminal/keys.h"

namespace term {

enum class DialogFocus { Field, Ok, Cancel };

struct DialogState {
    FieldEditor field;
    DialogFocus focus = DialogFocus::Field;
};

inline constexpr int kOkButton = 0;
inline constexpr int kCancelButton = 1;

std::vector<kx::Input> DialogKey(DialogState& dialog, KeyPress key);

}  // namespace term
