// Where the selection goes once the rows are read anew, and finding a row by its name: plain
// functions over the rows, without a terminal.
#include <gtest/gtest.h>

#include <vector>

#include "standins/terminal/tree_rows.h"

namespace {

using kx::Input;

kx::TreeRow R(int depth, const char* name) {
    kx::TreeRow row;
    row.depth = depth;
    row.text0 = name;
    return row;
}

// A over B (over C) and D; E over another B.
std::vector<kx::TreeRow> Before() { return {R(0, "A"), R(1, "B"), R(2, "C"), R(1, "D"), R(0, "E"), R(1, "B")}; }

struct ReselectCase {
    const char* name;
    int selected;  // before the input
    kx::Input input;
    std::vector<kx::TreeRow> after;
    int expected;
};

class Reselecting : public testing::TestWithParam<ReselectCase> {};

TEST_P(Reselecting, PutsTheSelectionOnTheOstrodActedOn) {
    const ReselectCase& c = GetParam();
    term::TreeScreen screen;
    screen.rows = Before();
    term::TreeSelection selection{c.selected, 0, {}};
    const term::SelectionAnchor anchor = term::AnchorFor(c.input, screen, selection);
    screen.rows = c.after;
    term::Reselect(selection, screen, anchor);
    EXPECT_EQ(selection.row, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Reselecting,
    testing::Values(ReselectCase{"ADropSelectsTheMovedOstrod",
                                 4,
                                 Input::DragOnto(3, 4),
                                 {R(0, "A"), R(1, "B"), R(2, "C"), R(0, "E"), R(1, "B"), R(1, "D")},
                                 5},
                    ReselectCase{"ARefusedDropStaysOnTheDraggedRow", 2, Input::DragOnto(0, 2), Before(), 0},
                    ReselectCase{"ADropUnderAClosedRowSelectsThatRow",
                                 0,
                                 Input::DragOnto(3, 4),
                                 {R(0, "A"), R(1, "B"), R(2, "C"), R(0, "E")},
                                 3},
                    ReselectCase{"ADetachSelectsTheOstrodAtTheTopLevel",
                                 0,
                                 Input::DragTop(2),
                                 {R(0, "A"), R(1, "B"), R(1, "D"), R(0, "E"), R(1, "B"), R(0, "C")},
                                 5},
                    ReselectCase{"ARefreshFindsTheSameOstrodWhereverItIsNow",
                                 3,
                                 Input::Click(3),
                                 {R(0, "A"), R(1, "D"), R(1, "B"), R(2, "C"), R(0, "E"), R(1, "B")},
                                 1},
                    ReselectCase{"TheSameNameUnderAnotherParentIsAnotherOstrod",
                                 5,
                                 Input::Click(5),
                                 {R(0, "E"), R(1, "B"), R(0, "A"), R(1, "B"), R(2, "C"), R(1, "D")},
                                 1},
                    ReselectCase{"ARenameStaysOnTheRenamedRow",
                                 2,
                                 Input::DoubleClick(2, 0),
                                 {R(0, "A"), R(1, "B"), R(2, "Renamed"), R(1, "D"), R(0, "E"), R(1, "B")},
                                 2},
                    ReselectCase{"ARowInTheRenamedOnesPlaceUnderAnotherParentIsAnotherOstrod",
                                 1,
                                 Input::DoubleClick(1, 0),
                                 {R(0, "A"), R(0, "Z"), R(0, "E")},
                                 0},
                    ReselectCase{"AnOstrodGoneSelectsItsParent",
                                 2,
                                 Input::Click(2),
                                 {R(0, "A"), R(1, "B"), R(1, "D"), R(0, "E"), R(1, "B")},
                                 1}),
    [](const auto& param) { return param.param.name; });

TEST(Reselecting, TwinsKeepTheOneThatWasSelected) {
    term::TreeScreen screen;
    screen.rows = {R(0, "X"), R(0, "X"), R(0, "X")};
    term::TreeSelection selection{2, 0, {}};
    const term::SelectionAnchor anchor = term::AnchorFor(Input::Click(2), screen, selection);
    term::Reselect(selection, screen, anchor);
    EXPECT_EQ(selection.row, 2);
}

TEST(RowPaths, NameTheWayDownFromTheTopLevel) {
    EXPECT_EQ(term::PathOf(Before(), 2), (term::RowPath{"A", "B", "C"}));
    EXPECT_EQ(term::PathOf(Before(), 5), (term::RowPath{"E", "B"}));
    EXPECT_EQ(term::PathOf(Before(), 4), (term::RowPath{"E"}));
    EXPECT_TRUE(term::PathOf(Before(), 6).empty());
}

TEST(FindingARow, GoesRoundFromTheSelectionInEitherCase) {
    const std::vector<kx::TreeRow> rows = {R(0, "Hip"), R(1, "Spine"), R(1, "Thigh.L"), R(0, "thigh.R")};
    const struct {
        int from;
        const char* text;
        std::optional<int> found;
    } cases[] = {
        {0, "thigh", 2},           {2, "thigh", 3},
        {3, "THIGH", 2},           {1, "spine", 1},  // the only one: itself, once round
        {0, "neck", std::nullopt}, {0, "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(term::NextRowNamed(rows, c.from, c.text), c.found) << c.from << " " << c.text;
    EXPECT_EQ(term::NextRowNamed({}, 0, "x"), std::nullopt);
}

}  // namespace
