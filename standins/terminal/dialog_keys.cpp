/*
 * Turns one key at a time into the inputs the toolkit is to receive, changing the dialog's focus
 * or field on the way. An empty result means the key was dealt with here or ignored. Tab,
 * Shift-Tab and Escape work the same from any focus; other keys go to the button or the field that
 * has it.
 */
#include "standins/terminal/dialog_keys.h"

namespace term {
namespace {

// The toolkit's field holds what the user typed only once it is committed: the text goes first.
kx::Input Typed(const DialogState& dialog) { return kx::Input::Type(dialog.field.Text()); }

std::vector<kx::Input> Pressed(const DialogState& dialog) {
    // The text goes before the button even for Cancel, so both buttons find the field as the user
    // left it.
    return {Typed(dialog), kx::Input::PressButton(dialog.focus == DialogFocus::Ok ? kOkButton : kCancelButton)};
}

// Forward runs Field, Ok, Cancel and round to Field; backward is the reverse. The default case is
// Cancel.
DialogFocus Following(DialogFocus focus, bool forward) {
    switch (focus) {
        case DialogFocus::Field: return forward ? DialogFocus::Ok : DialogFocus::Cancel;
        case DialogFocus::Ok: return forward ? DialogFocus::Cancel : DialogFocus::Field;
        default: return forward ? DialogFocus::Field : DialogFocus::Ok;
    }
}

std::vector<kx::Input> ButtonKey(DialogState& dialog, KeyPress key) {
    switch (key.key) {
        case Key::Enter:
        case Key::Space: return Pressed(dialog);
        case Key::Left:
        case Key::Right:
            // With two buttons, Left and Right both come to the same swap.
            dialog.focus = dialog.focus == DialogFocus::Ok ? DialogFocus::Cancel : DialogFocus::Ok;
            return {};
        default: return {};
    }
}

}  // namespace

std::vector<kx::Input> DialogKey(DialogState& dialog, KeyPress key) {
    switch (key.key) {
        case Key::Escape: return {kx::Input::Dismiss()};
        case Key::Tab: dialog.focus = Following(dialog.focus, true); return {};
        case Key::BackTab: dialog.focus = Following(dialog.focus, false); return {};
        default: break;
    }
    if (dialog.focus != DialogFocus::Field) return ButtonKey(dialog, key);
    if (key.key == Key::Enter) return {Typed(dialog), kx::Input::Enter()};
    dialog.field.Apply(key);
    return {};
}

}  // namespace term
