// The word after each drop, by the rows the drop was made on: where the dragged Ostrod went, or
// that it was refused.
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

kx::Input Drop(Kind kind, int row, int target, int position) {
    kx::Input drop;
    drop.kind = kind;
    drop.row = row;
    drop.target = target;
    drop.position = position;
    return drop;
}

std::string Said(Kind kind, int row, int target, int position) {
    return app::DropDone({Drop(kind, row, target, position), kRows, 0});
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

// Rows and edits as they were: the drop changed nothing. Only a top-level row dropped at the top
// level may do so unrefused, as it does when dropped where it stands.
TEST(DropRefusal, ATopLevelRowDroppedWhereItStandsIsNoRefusal) {
    const auto refused = [](const kx::Input& drop, bool editOpen) {
        return app::RefusedDrop({drop, kRows, 3}, kRows, 3, editOpen);
    };
    EXPECT_EQ(refused(Drop(Kind::DragTop, 2, 0, 1), true), std::nullopt);  // C between A and D
    EXPECT_EQ(refused(Drop(Kind::DragTop, 0, 0, 0), false), std::nullopt) << "a reorder needs no edit";
    EXPECT_EQ(refused(Drop(Kind::DragTop, 1, 0, 0), true), "the drop was refused") << "B is not at the top level";
    EXPECT_EQ(refused(Drop(Kind::DragOnto, 2, 1, 0), true), "the drop was refused");
    EXPECT_EQ(refused(Drop(Kind::DragOnto, 0, 1, 0), true),
              "the drop was refused: \"B\" lies below \"A\", the Ostrod dragged");
    // Rows that changed, or an edit ended: the drop did something.
    EXPECT_EQ(app::RefusedDrop({Drop(Kind::DragOnto, 2, 1, 0), kRows, 3}, kRows, 4, true), std::nullopt);
}

// The rows and the edit in order, the reason is read from what the host answered the drop's
// queries: the dragged Ostrod's polygon first, then the new parent's, then those below.
TEST(DropRefusal, SaysWhyFromTheHostsAnswers) {
    const app::DropBefore before{Drop(Kind::DragOnto, 2, 0, 0), kRows, 0, 0};
    using Answers = app::DropAnswers;
    const modeler::PolygonAnswer tipped{1, 2}, lone{2, 1}, none{3, std::nullopt};
    const struct {
        const char* name;
        Answers answers;
        std::string said;
    } cases[] = {
        {"answers no longer kept", {}, "the drop was refused"},
        {"a dragged Ostrod of one point",
         {lone},
         "the drop was refused: \"C\" has no tip (its polygon has one point): it cannot move"},
        {"a new parent without a record",
         {tipped, none},
         "the drop was refused: the host gave no record of \"A\"'s polygon"},
        {"only the dragged one's answer kept", {tipped}, "the drop was refused"},
        {"a record below not given",
         {tipped, tipped, tipped, none},
         "the drop was refused: the host gave no record of an Ostrod's polygon below \"C\""},
        {"a point of the new parent",
         {tipped, tipped, tipped},
         "the drop was refused: moving \"C\" would move a point of \"A\" with it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::RefusedDrop(before, kRows, 0, true, c.answers), c.said);
    }
}

}  // namespace
