// Where the selection goes once the rows are read anew, and the path of names a refresh finds a
// row by: plain functions over the rows, without a terminal.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "standins/terminal/tree_rows.h"

namespace {

using kx::Input;

// Items are told apart by their numbers: a row read anew from the mesh has an item of its own.
kx::TreeRow R(int depth, const char* name, std::uintptr_t item = 0) {
    kx::TreeRow row;
    row.depth = depth;
    row.text0 = name;
    row.item = reinterpret_cast<void*>(item);
    return row;
}

// A over B (over C) and D; E over another B.
std::vector<kx::TreeRow> Before() {
    return {R(0, "A", 1), R(1, "B", 2), R(2, "C", 3), R(1, "D", 4), R(0, "E", 5), R(1, "B", 6)};
}

struct ReselectCase {
    const char* name;
    std::vector<kx::TreeRow> before;
    int selected;  // before the input
    kx::Input input;
    std::vector<kx::TreeRow> after;
    int expected;
};

class Reselecting : public testing::TestWithParam<ReselectCase> {};

TEST_P(Reselecting, PutsTheSelectionOnTheOstrodActedOn) {
    const ReselectCase& c = GetParam();
    const term::RowList before(c.before);
    term::TreeScreen screen;
    screen.rows = &before;
    term::TreeSelection selection{c.selected, 0, {}};
    const term::SelectionAnchor anchor = term::AnchorFor(c.input, screen, selection);
    const term::RowList after(c.after);
    screen.rows = &after;
    term::Reselect(selection, screen, anchor);
    EXPECT_EQ(selection.row, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Reselecting,
    testing::Values(
        // Three rows of one name: the one renamed keeps the selection, not the next one named alike.
        ReselectCase{"ARenameStaysOnTheRenamedRowWhateverShareItsName",
                     {R(0, "Hips", 1), R(1, "Ab", 2), R(0, "Hips", 3), R(0, "Hips", 4)},
                     0,
                     Input::DoubleClick(0, 0),
                     {R(0, "\xE8\x85\xB0", 1), R(1, "Ab", 2), R(0, "Hips", 3), R(0, "Hips", 4)},
                     0},
        ReselectCase{"ARowClosedAboveKeepsTheSelectedOstrod",
                     Before(),
                     5,
                     Input::Collapse(0),
                     {R(0, "A", 1), R(0, "E", 5), R(1, "B", 6)},
                     2},
        ReselectCase{"ARefusedDropStaysOnTheDraggedRow", Before(), 2, Input::DragOnto(0, 2), Before(), 0},
        ReselectCase{"AReorderFollowsTheDraggedRow",
                     Before(),
                     4,
                     Input::DragTop(4, 0),
                     {R(0, "E", 5), R(1, "B", 6), R(0, "A", 1), R(1, "B", 2), R(2, "C", 3), R(1, "D", 4)},
                     0},
        // Read anew, no row keeps its item: where the moved Ostrod is, the program says.
        ReselectCase{"ADropThatRebuiltStaysWhereItWas",
                     Before(),
                     0,
                     Input::DragOnto(3, 4),
                     {R(0, "A", 11), R(1, "B", 12), R(2, "C", 13), R(0, "E", 14), R(1, "B", 15), R(1, "D", 16)},
                     3},
        ReselectCase{"ARefreshFindsTheOstrodAtItsPlaceAmongTwins",
                     {R(0, "X", 1), R(0, "X", 2), R(0, "X", 3)},
                     2,
                     Input::Click(2),
                     {R(0, "X", 11), R(0, "X", 12), R(0, "X", 13)},
                     2},
        ReselectCase{"ARefreshThatReordersFindsTheOstrodByItsPath",
                     Before(),
                     5,
                     Input::Click(5),
                     {R(0, "E", 11), R(1, "B", 12), R(0, "A", 13), R(1, "B", 14), R(2, "C", 15), R(1, "D", 16)},
                     1},
        ReselectCase{"AnOstrodGoneSelectsItsParent",
                     Before(),
                     2,
                     Input::Click(2),
                     {R(0, "A", 11), R(1, "B", 12), R(1, "D", 14), R(0, "E", 15), R(1, "B", 16)},
                     1},
        ReselectCase{"AnUndoLeavesItToTheProgram", Before(), 3, Input::Undo(), Before(), 3}),
    [](const auto& param) { return param.param.name; });

TEST(RowPaths, NameTheWayDownFromTheTopLevel) {
    EXPECT_EQ(term::PathOf(Before(), 2), (term::RowPath{"A", "B", "C"}));
    EXPECT_EQ(term::PathOf(Before(), 5), (term::RowPath{"E", "B"}));
    EXPECT_EQ(term::PathOf(Before(), 4), (term::RowPath{"E"}));
    EXPECT_TRUE(term::PathOf(Before(), 6).empty());
}

}  // namespace
