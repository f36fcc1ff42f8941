/*
 * Decides after a drop whether it was refused, and puts the reason or the outcome into words.
 * DropOf records the rows and the count of ended edits when the drop is made; RefusedDrop later
 * compares that record with the new count and gives the first reason that fits, going from what
 * the rows show to what WhyByAnswers reads in the host's polygon answers. Rows are found again by
 * their item, since a move can change a row's number.
 */
#include "app/drop_refusal.h"

#include "base/text/visible_text.h"

namespace app {
namespace {

constexpr const char* kRefused = "the drop was refused";

// A negative row answers nullopt whatever ShownRows gave, so a drop target that is no row counts
// as not shown.
std::optional<kx::TreeRow> ShownRow(WPaneHandle pane, int row) {
    const std::vector<kx::TreeRow> rows = kx::ShownRows(pane, row, 1);
    if (rows.empty() || row < 0) return std::nullopt;
    return rows.front();
}

// Why a drop whose rows and edit were in order was refused, from the host's answers.
std::optional<std::string> WhyByAnswers(const std::string& dragged, const std::string* parent,
                                        const DropAnswers& answers) {
    // Reads pointCount unchecked, as `points` does, so an answer must be tested for a missing
    // record before either is called.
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
    // From the third answer on only a missing record counts, not the number of points. Counts of
    // 3, 2 and none blame a record below the dragged Ostrod; 3, 2 and 2 show no gap and leave the
    // attach itself as the reason.
    for (std::size_t below = 2; below < answers.size(); ++below)
        if (!answers[below].pointCount) return "the host gave no record of an Ostrod's polygon below " + dragged;
    return "moving " + dragged + " would move a point of " + *parent + " with it";
}

}  // namespace

std::string RowLabel(const std::string& name, int row, int named) {
    return text::QuotedText(name) + (named > 1 ? " (row " + std::to_string(row) + ")" : "");
}

std::string RowLabel(WPaneHandle pane, int row) {
    const std::optional<kx::TreeRow> shown = ShownRow(pane, row);
    if (!shown) return {};
    return RowLabel(shown->text0, row, kx::ShownRowsNamed(pane, shown->text0));
}

std::optional<DropBefore> DropOf(WPaneHandle pane, const kx::Input& drop, int editsEnded, int polygonQueries) {
    const std::optional<kx::TreeRow> dragged = ShownRow(pane, drop.row);
    if (!dragged) return std::nullopt;
    DropBefore before{drop, {dragged->item, dragged->text0, dragged->depth}, {}, false, editsEnded, polygonQueries};
    if (drop.kind != kx::Input::Kind::DragOnto) return before;
    // A target the pane does not show keeps its null item, by which RefusedDrop knows it has no
    // parent to name.
    if (const std::optional<kx::TreeRow> target = ShownRow(pane, drop.target)) {
        before.target = {target->item, target->text0, target->depth};
        before.targetBelow = kx::ShownRowUnder(pane, drop.target, drop.row);
    }
    return before;
}

std::string LabelNow(WPaneHandle pane, const DropBefore::Row& row) {
    const int shown = kx::ShownRowOfItem(pane, row.item);
    return shown >= 0 ? RowLabel(pane, shown) : text::QuotedText(row.name);
}

std::optional<std::string> RefusedDrop(const DropBefore& before, int editsEnded, bool editOpen,
                                       const DropAnswers& answers, const DropRowLabel& label) {
    const kx::Input& drop = before.drop;
    // Tested before the edit count, so that a reorder that ended no edit is not taken for a
    // refusal.
    if (drop.kind == kx::Input::Kind::DragTop && before.dragged.depth == 0) return std::nullopt;
    if (editsEnded != before.editsEnded) return std::nullopt;
    const bool onto = drop.kind == kx::Input::Kind::DragOnto;
    const bool targetShown = onto && before.target.item != nullptr;
    const std::string dragged = label(before.dragged);
    const std::string parent = targetShown ? label(before.target) : "";
    if (targetShown && drop.target == drop.row)
        return std::string(kRefused) + ": " + dragged + " was dropped onto itself";
    if (targetShown && before.targetBelow)
        return std::string(kRefused) + ": " + parent + " lies below " + dragged + ", the Ostrod dragged";
    if (!editOpen)
        return std::string(kRefused) + ": the host granted the window no edit after a move; a refresh asks again";
    // The parent's label is empty here, so a reason from WhyByAnswers could not name the new
    // parent.
    if (onto && !targetShown) return kRefused;
    if (const std::optional<std::string> why = WhyByAnswers(dragged, onto ? &parent : nullptr, answers))
        return std::string(kRefused) + ": " + *why;
    return kRefused;
}

// Answers an empty string when the pane no longer shows the dragged item.
std::string Reordered(WPaneHandle pane, const DropBefore& before) {
    const int row = kx::ShownRowOfItem(pane, before.dragged.item);
    if (row < 0) return {};
    const int next = kx::NextSiblingRow(pane, row);
    if (next < 0) return RowLabel(pane, row) + " is last at the top level now";
    return RowLabel(pane, row) + " is before " + RowLabel(pane, next) + " now";
}

// RowLabel also answers an empty string, for a row not shown, so a caller must rule that out
// before passing its label as the parent.
std::string MovedUnder(const std::string& moved, const std::string& parent) {
    if (parent.empty()) return moved + " is at the top level now, in its place in the mesh's order";
    return moved + " now hangs from " + parent;
}

std::string MovedTo(const std::string& moved, const std::string& parent) {
    return moved + (parent.empty() ? " moved to the top level" : " moved under " + parent);
}

std::string Renamed(const std::string& from, const std::string& to) { return from + " renamed " + to; }

std::string WeightMapSet(const std::string& row, const std::string& weightMap) {
    return "the weight map of " + row + " set to " + weightMap;
}

}  // namespace app
