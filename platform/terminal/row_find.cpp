// Finding a row by a text in its name: `/` asks for the text in the status line, `n` finds the
// next row again.
#include <algorithm>

#include "platform/terminal/key_reading.h"
#include "platform/terminal/terminal_state.h"

namespace term {

namespace {

// The items on the way down to the row, its own last.
std::vector<void*> WayTo(const std::vector<kx::TreeRow>& rows, int row) {
    std::vector<void*> way{rows[static_cast<std::size_t>(row)].item};
    int depth = rows[static_cast<std::size_t>(row)].depth;
    for (int above = row - 1; above >= 0 && depth > 0; --above)
        if (rows[static_cast<std::size_t>(above)].depth < depth) {
            depth = rows[static_cast<std::size_t>(above)].depth;
            way.insert(way.begin(), rows[static_cast<std::size_t>(above)].item);
        }
    return way;
}

}  // namespace

// Every row is looked at, those in closed branches too, from the selected row on; the branches on
// the way to the row found are opened (RevealStep), then the selection goes to it.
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
    revealing = WayTo(every, *row);
    return RevealStep(screen);
}

// The row being revealed is selected once it shows; until then the first closed row on the way
// down to it is opened, one at a time, since every opening changes the rows below it.
std::optional<kx::Input> TerminalInput::State::RevealStep(const TreeScreen& screen) {
    const std::vector<void*> way = std::move(revealing);
    revealing.clear();
    for (void* item : way) {
        const auto shown = std::find_if(screen.rows.begin(), screen.rows.end(),
                                        [&](const kx::TreeRow& row) { return row.item == item; });
        if (shown == screen.rows.end()) return std::nullopt;  // the tree changed meanwhile
        const int row = static_cast<int>(shown - screen.rows.begin());
        if (item == way.back()) {
            selection.row = row;
            return Follow(selection, screen);
        }
        if (shown->open == 0) {
            revealing = way;
            kx::Input open = Made(kx::Input::Kind::Expand);
            open.row = row;
            return open;
        }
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
