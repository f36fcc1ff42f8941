// Finding a row by a text in its name: `/` asks for the text in the status line, `n` finds the
// next row again.
#include "platform/terminal/key_reading.h"
#include "platform/terminal/terminal_state.h"

namespace term {

// The selection goes to the row found; a scroll brings it into view when it is out of it.
std::optional<kx::Input> TerminalInput::State::FindNext(const TreeScreen& screen, const std::string& text) {
    if (text.empty()) return std::nullopt;
    lastFound = text;
    const std::optional<int> row = NextRowNamed(screen.rows, selection.row, text);
    if (!row) {
        notices.emplace_back("no row shown has \"" + text + "\" in its name", Tone::Note);
        return std::nullopt;
    }
    selection.row = *row;
    return Follow(selection, screen);
}

std::optional<kx::Input> TerminalInput::State::FindKey(int ch, const TreeScreen& screen) {
    const std::optional<KeyPress> key = Translate(ch);
    if (ch == kInterruptKey || (key && key->key == Key::Escape)) {
        finding.reset();
        return std::nullopt;
    }
    if (!key) return std::nullopt;
    if (key->key != Key::Enter) {
        finding->Apply(*key);
        return std::nullopt;
    }
    // An empty text looks for the last one again.
    const std::string text = finding->Text().empty() ? lastFound : finding->Text();
    finding.reset();
    return FindNext(screen, text);
}

}  // namespace term
