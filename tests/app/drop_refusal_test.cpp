// What the program says of the rows a drop concerned: a row named by its place where another row
// shows its name, and that a drop was refused, and why.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/drop_refusal.h"
#include "base/text/visible_text.h"

namespace {

using Kind = kx::Input::Kind;

TEST(RowLabels, GiveTheRowsPlaceOnlyWhereItsNameRepeats) {
    EXPECT_EQ(app::RowLabel("Hips", 12, 1), "\"Hips\"");
    EXPECT_EQ(app::RowLabel("Hips", 12, 2), "\"Hips\" (row 12)");
    EXPECT_EQ(app::RowLabel("Hips", 0, 3), "\"Hips\" (row 0)");
    EXPECT_EQ(app::RowLabel("", 4, 2), "\"\" (row 4)");
}

kx::Input Drop(Kind kind, int row, int target, int position) {
    kx::Input drop;
    drop.kind = kind;
    drop.row = row;
    drop.target = target;
    drop.position = position;
    return drop;
}

// A over B; C; D at the top level: each row by its item, its name and its depth.
int kItems[4];
app::DropBefore::Row RowOf(int row) {
    const char* const names[] = {"A", "B", "C", "D"};
    const int depths[] = {0, 1, 0, 0};
    return {&kItems[row], names[row], depths[row]};
}

app::DropBefore Before(const kx::Input& drop, int editsEnded = 3) {
    app::DropBefore before{drop, RowOf(drop.row), {}, false, editsEnded, 0};
    if (drop.kind == Kind::DragOnto) {
        before.target = RowOf(drop.target);
        before.targetBelow = drop.row == 0 && drop.target == 1;  // B lies below A
    }
    return before;
}

std::string Quoted(const app::DropBefore::Row& row) { return text::QuotedText(row.name); }

// Edits as they were: the drop changed nothing. Only a top-level row dropped at the top level may
// do so unrefused, as it does when dropped where it stands.
TEST(DropRefusal, ATopLevelRowDroppedWhereItStandsIsNoRefusal) {
    const auto refused = [](const kx::Input& drop, bool editOpen) {
        return app::RefusedDrop(Before(drop), 3, editOpen, {}, Quoted);
    };
    EXPECT_EQ(refused(Drop(Kind::DragTop, 2, 0, 1), true), std::nullopt);  // C between A and D
    EXPECT_EQ(refused(Drop(Kind::DragTop, 0, 0, 0), false), std::nullopt) << "a reorder needs no edit";
    EXPECT_EQ(refused(Drop(Kind::DragTop, 1, 0, 0), true), "the drop was refused") << "B is not at the top level";
    EXPECT_EQ(refused(Drop(Kind::DragOnto, 2, 1, 0), true), "the drop was refused");
    EXPECT_EQ(refused(Drop(Kind::DragOnto, 2, 2, 0), true), "the drop was refused: \"C\" was dropped onto itself");
    EXPECT_EQ(refused(Drop(Kind::DragOnto, 0, 1, 0), true),
              "the drop was refused: \"B\" lies below \"A\", the Ostrod dragged");
    EXPECT_EQ(refused(Drop(Kind::DragOnto, 2, 1, 0), false),
              "the drop was refused: the host granted the window no edit after a move; a refresh asks again");
    // An edit ended: the drop did something.
    EXPECT_EQ(app::RefusedDrop(Before(Drop(Kind::DragOnto, 2, 1, 0)), 4, true, {}, Quoted), std::nullopt);
}

// The rows and the edit in order, the reason is read from what the host answered the drop's
// queries: the dragged Ostrod's polygon first, then the new parent's, then those below.
TEST(DropRefusal, SaysWhyFromTheHostsAnswers) {
    const app::DropBefore before = Before(Drop(Kind::DragOnto, 2, 0, 0), 0);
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
        EXPECT_EQ(app::RefusedDrop(before, 0, true, c.answers, Quoted), c.said);
    }
    // A detach: no start point made.
    EXPECT_EQ(app::RefusedDrop(Before(Drop(Kind::DragTop, 1, 0, 0), 0), 0, true, {tipped}, Quoted),
              "the drop was refused: the host made no start point of its own for \"B\"");
}

}  // namespace
