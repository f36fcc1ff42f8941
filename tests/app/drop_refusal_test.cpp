// The word after each drop: where the dragged Ostrod went, by the rows the drop was made on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/drop_refusal.h"

namespace {

using Kind = kx::Input::Kind;

kx::TreeRow Row(int depth, const char* name) {
    kx::TreeRow row;
    row.depth = depth;
    row.text0 = name;
    return row;
}

// A over B; C; D at the top level.
const std::vector<kx::TreeRow> kRows = {Row(0, "A"), Row(1, "B"), Row(0, "C"), Row(0, "D")};

std::string Said(Kind kind, int row, int target, int position) {
    kx::Input drop;
    drop.kind = kind;
    drop.row = row;
    drop.target = target;
    drop.position = position;
    return app::DropDone({drop, kRows, 0});
}

TEST(DropWords, SayWhereTheOstrodWent) {
    EXPECT_EQ(Said(Kind::DragOnto, 2, 1, 0), "\"C\" now hangs from \"B\"");
    EXPECT_EQ(Said(Kind::DragTop, 1, 0, 0), "\"B\" is at the top level now, in its place in the mesh's order");
    // The list position counts the top level without the dragged row: A, D for C.
    EXPECT_EQ(Said(Kind::DragTop, 2, 0, 0), "\"C\" is before \"A\" now");
    EXPECT_EQ(Said(Kind::DragTop, 2, 0, 1), "\"C\" is before \"D\" now");
    EXPECT_EQ(Said(Kind::DragTop, 2, 0, 2), "\"C\" is last at the top level now");
    EXPECT_EQ(Said(Kind::DragTop, 9, 0, 0), "") << "no such row";
}

}  // namespace
