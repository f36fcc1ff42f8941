#include "app/drop_refusal.h"

#include "base/text/visible_text.h"

namespace app {
namespace {

constexpr const char* kRefused = "the drop was refused";

bool SameRows(const std::vector<kx::TreeRow>& a, const std::vector<kx::TreeRow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t row = 0; row < a.size(); ++row)
        if (a[row].item != b[row].item || a[row].depth != b[row].depth || a[row].open != b[row].open ||
            a[row].childCount != b[row].childCount || a[row].text0 != b[row].text0 || a[row].text1 != b[row].text1)
            return false;
    return true;
}

bool Below(const std::vector<kx::TreeRow>& rows, int top, int row) {
    if (row <= top) return false;
    for (int between = top + 1; between <= row; ++between)
        if (rows[static_cast<std::size_t>(between)].depth <= rows[static_cast<std::size_t>(top)].depth) return false;
    return true;
}

}  // namespace

std::optional<std::string> RefusedDrop(const DropBefore& before, const std::vector<kx::TreeRow>& rows, int editsEnded,
                                       bool editOpen) {
    const kx::Input& drop = before.drop;
    const auto count = static_cast<int>(before.rows.size());
    if (drop.row < 0 || drop.row >= count) return std::nullopt;
    if (editsEnded != before.editsEnded || !SameRows(before.rows, rows)) return std::nullopt;
    const kx::TreeRow& dragged = before.rows[static_cast<std::size_t>(drop.row)];
    if (drop.kind == kx::Input::Kind::DragTop && dragged.depth == 0) return std::nullopt;
    if (drop.kind == kx::Input::Kind::DragOnto && drop.target >= 0 && drop.target < count) {
        if (drop.target == drop.row)
            return std::string(kRefused) + ": " + text::QuotedText(dragged.text0) + " was dropped onto itself";
        if (Below(before.rows, drop.row, drop.target))
            return std::string(kRefused) + ": " +
                   text::QuotedText(before.rows[static_cast<std::size_t>(drop.target)].text0) + " lies below " +
                   text::QuotedText(dragged.text0) + ", the Ostrod dragged";
    }
    if (!editOpen)
        return std::string(kRefused) + ": the host granted the window no edit after a move; a refresh asks again";
    return kRefused;
}

std::string DropDone(const DropBefore& before) {
    const kx::Input& drop = before.drop;
    const auto count = static_cast<int>(before.rows.size());
    if (drop.row < 0 || drop.row >= count) return {};
    const kx::TreeRow& dragged = before.rows[static_cast<std::size_t>(drop.row)];
    const std::string name = text::QuotedText(dragged.text0);
    if (drop.kind == kx::Input::Kind::DragOnto) {
        if (drop.target < 0 || drop.target >= count) return {};
        return name + " now hangs from " + text::QuotedText(before.rows[static_cast<std::size_t>(drop.target)].text0);
    }
    if (dragged.depth > 0) return name + " is at the top level now, in its place in the mesh's order";
    // A reorder: the list position counts the top level without the dragged row.
    std::vector<const kx::TreeRow*> others;
    for (int row = 0; row < count; ++row)
        if (before.rows[static_cast<std::size_t>(row)].depth == 0 && row != drop.row)
            others.push_back(&before.rows[static_cast<std::size_t>(row)]);
    if (drop.position >= static_cast<int>(others.size())) return name + " is last at the top level now";
    return name + " is before " +
           text::QuotedText(others[static_cast<std::size_t>(std::max(0, drop.position))]->text0) + " now";
}

}  // namespace app
