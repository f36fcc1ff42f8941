/*
 * Keeps a line of UTF-8 text with a byte cursor, a flag for the whole text being selected and the
 * byte where the view begins. Editing moves the cursor by whole characters, and the first change
 * to a selected text replaces or clears it. The view is not adjusted while editing but only when
 * ViewStart() is asked for it, so it may lie past the cursor until then.
 */
#include "standins/terminal/field_editor.h"

#include <algorithm>

#include "base/text/display_width.h"
#include "base/text/utf8.h"

namespace term {

// The cursor starts after the text, where typing goes on from what was there.
FieldEditor::FieldEditor(std::string text, bool selected)
    : text_(std::move(text)), cursor_(text_.size()), selected_(selected && !text_.empty()) {}

void FieldEditor::Clear() {
    text_.clear();
    cursor_ = 0;
    viewStart_ = 0;
    selected_ = false;
}

bool FieldEditor::Apply(KeyPress key) {
    const bool wasSelected = selected_;
    switch (key.key) {
        case Key::Char:
        case Key::Space: {
            const char32_t c = key.key == Key::Space ? U' ' : key.ch;
            // Tested before Clear(), so a refused character leaves a selected text as it was.
            if (text::CodePointWidth(c) < 0) return false;  // a control character
            if (wasSelected) Clear();
            std::string typed;
            text::AppendUtf8(typed, c);
            text_.insert(cursor_, typed);
            cursor_ += typed.size();
            return true;
        }
        case Key::ClearField: Clear(); return true;
        default: break;
    }
    // From here a key is taken to end the selection; the default case below puts it back for keys
    // that are not the field's.
    selected_ = false;
    switch (key.key) {
        // With the text selected, Left and Right go to its two ends and not one character on from
        // the cursor.
        case Key::Left: cursor_ = wasSelected ? 0 : text::PreviousCharacter(text_, cursor_); return true;
        case Key::Right: cursor_ = wasSelected ? text_.size() : text::NextCharacter(text_, cursor_); return true;
        case Key::Home: cursor_ = 0; return true;
        case Key::End: cursor_ = text_.size(); return true;
        case Key::Backspace:
            if (wasSelected) Clear();
            else if (cursor_ > 0) {
                // The bytes removed run from the previous character's start to the cursor: an "é"
                // of two bytes goes whole.
                const std::size_t from = text::PreviousCharacter(text_, cursor_);
                text_.erase(from, cursor_ - from);
                cursor_ = from;
            }
            return true;
        case Key::Delete:
            if (wasSelected) Clear();
            else if (cursor_ < text_.size()) text_.erase(cursor_, text::NextCharacter(text_, cursor_) - cursor_);
            return true;
        default: selected_ = wasSelected; return false;
    }
}

void FieldEditor::Paste(std::string_view pasted) {
    while (!pasted.empty() && (pasted.back() == '\n' || pasted.back() == '\r')) pasted.remove_suffix(1);
    std::string typed;
    for (std::size_t at = 0; at < pasted.size();) {
        const text::Decoded decoded = text::DecodeAt(pasted, at);
        // A "\r\n" is taken as one break, so "a\r\nb" becomes "a b" with a single space.
        const bool crlf = pasted.substr(at, 2) == "\r\n";
        at += crlf ? 2 : decoded.length;
        if (decoded.code == '\n' || decoded.code == '\r' || decoded.code == '\t') typed += ' ';
        else if (decoded.valid && text::CodePointWidth(decoded.code) >= 0)
            typed.append(pasted, at - decoded.length, decoded.length);
    }
    // A paste with nothing to show must not clear a selected text.
    if (typed.empty()) return;
    if (selected_) Clear();
    text_.insert(cursor_, typed);
    cursor_ += typed.size();
}

std::size_t FieldEditor::ViewStart(int width, text::Charset charset) {
    // One cell stays for the cursor after the last character.
    const int shown = std::max(1, width);
    // Brings the view back when the cursor has moved before it, and keeps the offset inside a text
    // that got shorter.
    viewStart_ = std::min(viewStart_, cursor_);
    while (viewStart_ < cursor_ &&
           text::TextWidth(std::string_view(text_).substr(viewStart_, cursor_ - viewStart_), charset) + 1 > shown)
        viewStart_ = text::NextCharacter(text_, viewStart_);
    // For example, "abcdefg" with the cursor at 7 in a width of 5 gives 3: "defg" takes four cells
    // and the cursor the fifth.
    return viewStart_;
}

}  // namespace term
