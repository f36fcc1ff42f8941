// Finding a row by a text in its name: `/` asks for the text in the status line, `n` finds the
// next row again.
#include "standins/terminal/key_reading.h"
#include "standins/terminal/terminal_state.h"

namespace term {

// Every row is looked at, those in closed branches too, from the selected row on; the branches on
// the way to the row found are opened in one input, then the selection goes to it (RevealStep).
std::optional<kx::Input> TerminalInput::State::FindNext(const TreeScreen& screen, const std::string& text) {
    if (text.empty()) return std::nullopt;
    lastFound = text;
    const int from = screen.rows != nullptr ? screen.rows->EveryPlace(selection.row) : -1;
    const int found = kx::FindEveryRow(kx::TreePaneOf(sizedWindow), from, text);
    if (found < 0) {
        notices.emplace_back("no row has \"" + text + "\" in its name", Tone::Note);
        return std::nullopt;
    }
    revealing = found;
    if (std::optional<kx::Input> shown = RevealStep(screen)) return shown;
    if (!revealing) return std::nullopt;
    return kx::Input::Reveal(found);
}

// The row found is selected once it shows (after the Reveal input); nullopt while it does not.
std::optional<kx::Input> TerminalInput::State::RevealStep(const TreeScreen& screen) {
    const int row = revealing && screen.rows != nullptr ? screen.rows->RowOfEveryPlace(*revealing) : -1;
    if (row < 0) return std::nullopt;
    revealing.reset();
    selection.row = row;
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
