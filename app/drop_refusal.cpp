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

// Why a drop whose rows and edit were in order was refused, from the host's answers.
std::optional<std::string> WhyByAnswers(const std::string& dragged, const std::string* parent,
                                        const DropAnswers& answers) {
    const auto noTip = [](const modeler::PolygonAnswer& answer) { return *answer.pointCount < 2; };
    const auto points = [](const modeler::PolygonAnswer& answer) {
        return std::string(*answer.pointCount == 0 ? "no points" : "one point");
    };
    if (answers.empty()) return std::nullopt;
    if (!answers[0].pointCount) return "the host gave no record of " + dragged + "'s polygon";
    if (noTip(answers[0])) return dragged + " has no tip (its polygon has " + points(answers[0]) + "): it cannot move";
    if (parent == nullptr) return "the host made no start point of its own for " + dragged;
    if (answers.size() < 2) return std::nullopt;
    if (!answers[1].pointCount) return "the host gave no record of " + *parent + "'s polygon";
    if (noTip(answers[1]))
        return *parent + " has no tip (its polygon has " + points(answers[1]) + ") for " + dragged + " to start at";
    for (std::size_t below = 2; below < answers.size(); ++below)
        if (!answers[below].pointCount) return "the host gave no record of an Ostrod's polygon below " + dragged;
    return "moving " + dragged + " would move a point of " + *parent + " with it";
}

bool Below(const std::vector<kx::TreeRow>& rows, int top, int row) {
    if (row <= top) return false;
    for (int between = top + 1; between <= row; ++between)
        if (rows[static_cast<std::size_t>(between)].depth <= rows[static_cast<std::size_t>(top)].depth) return false;
    return true;
}

}  // namespace

std::optional<std::string> RefusedDrop(const DropBefore& before, const std::vector<kx::TreeRow>& rows, int editsEnded,
                                       bool editOpen, const DropAnswers& answers) {
    const kx::Input& drop = before.drop;
    const auto count = static_cast<int>(before.rows.size());
    if (drop.row < 0 || drop.row >= count) return std::nullopt;
    if (editsEnded != before.editsEnded || !SameRows(before.rows, rows)) return std::nullopt;
    const kx::TreeRow& dragged = before.rows[static_cast<std::size_t>(drop.row)];
    if (drop.kind == kx::Input::Kind::DragTop && dragged.depth == 0) return std::nullopt;
    const std::string name = text::QuotedText(dragged.text0);
    const bool onto = drop.kind == kx::Input::Kind::DragOnto;
    const bool targetShown = onto && drop.target >= 0 && drop.target < count;
    const std::string parent =
        targetShown ? text::QuotedText(before.rows[static_cast<std::size_t>(drop.target)].text0) : "";
    if (targetShown && drop.target == drop.row) return std::string(kRefused) + ": " + name + " was dropped onto itself";
    if (targetShown && Below(before.rows, drop.row, drop.target))
        return std::string(kRefused) + ": " + parent + " lies below " + name + ", the Ostrod dragged";
    if (!editOpen)
        return std::string(kRefused) + ": the host granted the window no edit after a move; a refresh asks again";
    if (onto && !targetShown) return kRefused;
    if (const std::optional<std::string> why = WhyByAnswers(name, onto ? &parent : nullptr, answers))
        return std::string(kRefused) + ": " + *why;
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
