/*
 * Edits a line of bytes at a cursor and works out which part of it a narrow field shows. Apply
 * keeps the cursor between 0 and the text's length, and ViewStart relies on that when it moves the
 * remembered view after the cursor.
 */
#include "platform/terminal/field_editor.h"

#include <algorithm>

namespace term {
namespace {

constexpr unsigned char kFirstPrintable = ' ';
constexpr unsigned char kDeleteCode = 0x7f;

bool Printable(char c) {
    // Without the cast, bytes from 0x80 up could be negative where char is signed and would be
    // refused.
    const auto code = static_cast<unsigned char>(c);
    return code >= kFirstPrintable && code != kDeleteCode;
}

}  // namespace

// The cursor starts after the text, where typing goes on from what was there.
FieldEditor::FieldEditor(std::string text) : text_(std::move(text)), cursor_(text_.size()) {}

bool FieldEditor::Apply(KeyPress key) {
    switch (key.key) {
        case Key::Char:
        case Key::Space: {
            const char c = key.key == Key::Space ? ' ' : key.ch;
            if (!Printable(c)) return false;
            text_.insert(cursor_++, 1, c);
            return true;
        }
        case Key::Left: cursor_ = cursor_ > 0 ? cursor_ - 1 : 0; return true;
        case Key::Right: cursor_ = std::min(text_.size(), cursor_ + 1); return true;
        case Key::Home: cursor_ = 0; return true;
        case Key::End: cursor_ = text_.size(); return true;
        case Key::Backspace:
            // At the start there is nothing to erase, yet the key still counts as handled.
            if (cursor_ > 0) text_.erase(--cursor_, 1);
            return true;
        case Key::Delete:
            if (cursor_ < text_.size()) text_.erase(cursor_, 1);
            return true;
        default: return false;
    }
}

std::size_t FieldEditor::ViewStart(std::size_t width) {
    // One cell stays for the cursor after the last character.
    const std::size_t shown = std::max<std::size_t>(1, width);
    if (cursor_ < viewStart_) viewStart_ = cursor_;
    // With width 5 and the cursor at 10, the view starts at 6: four characters and the cursor's
    // cell.
    if (cursor_ >= viewStart_ + shown) viewStart_ = cursor_ - shown + 1;
    viewStart_ = std::min(viewStart_, text_.size());
    return viewStart_;
}

}  // namespace term
