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
    const std::vector<kx::TreeRow> every = kx::EveryTreeRow(kx::TreePaneOf(sizedWindow));
    int from = -1;
    if (selection.row < static_cast<int>(screen.rows.size())) {
        const void* selected = screen.rows[static_cast<std::size_t>(selection.row)].item;
        for (int row = 0; row < static_cast<int>(every.size()) && from < 0; ++row)
            if (every[static_cast<std::size_t>(row)].item == selected) from = row;
    }
    const std::optional<int> row = NextRowNamed(every, from, text);
    if (!row) {
        notices.emplace_back("no row has \"" + text + "\" in its name", Tone::Note);
        return std::nullopt;
    }
    revealing = every[static_cast<std::size_t>(*row)].item;
    if (std::optional<kx::Input> shown = RevealStep(screen)) return shown;
    if (!revealing) return std::nullopt;
    return kx::Input::Reveal(*row);
}

// The row found is selected once it shows (after the Reveal input); nullopt while it does not.
std::optional<kx::Input> TerminalInput::State::RevealStep(const TreeScreen& screen) {
    for (int row = 0; row < static_cast<int>(screen.rows.size()); ++row)
        if (screen.rows[static_cast<std::size_t>(row)].item == revealing) {
            revealing = nullptr;
            selection.row = row;
            if (std::optional<kx::Input> scroll = Follow(selection, screen)) return scroll;
            return std::nullopt;
        }
    return std::nullopt;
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
