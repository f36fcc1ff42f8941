// Where names go: near their bones, never on one another, inside the view, off the bones when
// there is room.
#include <gtest/gtest.h>

#include <vector>

#include "app/label_layout.h"

namespace {

using app::Box;
using app::LabelWish;
using app::Segment;

constexpr Box kFrame{0, 0, 400, 400};

void ExpectApart(const std::vector<std::optional<Box>>& boxes, const Box& frame) {
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        if (!boxes[a]) continue;
        EXPECT_GE(boxes[a]->left, frame.left);
        EXPECT_GE(boxes[a]->top, frame.top);
        EXPECT_LE(boxes[a]->Right(), frame.Right());
        EXPECT_LE(boxes[a]->Bottom(), frame.Bottom());
        for (std::size_t b = a + 1; b < boxes.size(); ++b)
            if (boxes[b]) {
                EXPECT_FALSE(app::Overlap(*boxes[a], *boxes[b])) << a << " and " << b;
            }
    }
}

TEST(PlaceLabels, ALoneNameSitsBesideItsAnchor) {
    const std::vector<std::optional<Box>> boxes = app::PlaceLabels({{{200, 200}, 60, 16}}, kFrame, {});
    ASSERT_TRUE(boxes[0]);
    EXPECT_LE(app::DistanceTo(*boxes[0], {200, 200}), 5.0);
}

// The fault this layout is for: every arm seen end on, eight names wished at one spot.
TEST(PlaceLabels, NamesWishedAtOneSpotStackUpApart) {
    const std::vector<LabelWish> wishes(8, LabelWish{{200, 150}, 70, 16});
    const std::vector<std::optional<Box>> boxes = app::PlaceLabels(wishes, kFrame, {{{200, 150}, {200, 150}}});
    ExpectApart(boxes, kFrame);
    for (const std::optional<Box>& box : boxes) {
        ASSERT_TRUE(box);
        EXPECT_LE(app::DistanceTo(*box, {200, 150}), 4 * 17.0);
    }
}

TEST(PlaceLabels, ANameKeepsOffABoneWhenThereIsRoom) {
    // A bone runs right from the anchor: the name goes above, below or to the left of it.
    const std::vector<Segment> bones{{{200, 200}, {300, 200}}};
    const std::optional<Box> box = app::PlaceLabels({{{250, 200}, 40, 16}}, kFrame, bones)[0];
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->Bottom() <= 200 || box->top >= 200) << box->left << "," << box->top;
}

TEST(PlaceLabels, NamesStayInsideTheFrameNearItsEdge) {
    const std::vector<LabelWish> wishes{{{398, 2}, 80, 16}, {{2, 398}, 80, 16}, {{398, 398}, 80, 16}};
    const std::vector<std::optional<Box>> boxes = app::PlaceLabels(wishes, kFrame, {});
    for (const std::optional<Box>& box : boxes) ASSERT_TRUE(box);
    ExpectApart(boxes, kFrame);
}

// A frame with room for few names: the others get none, and those placed still keep apart.
TEST(PlaceLabels, WhenTheFrameIsFullTheRestFindNoRoom) {
    const Box small{0, 0, 100, 40};
    const std::vector<LabelWish> wishes(6, LabelWish{{50, 20}, 45, 16});
    const std::vector<std::optional<Box>> boxes = app::PlaceLabels(wishes, small, {});
    int placed = 0;
    for (const std::optional<Box>& box : boxes) placed += box ? 1 : 0;
    EXPECT_GE(placed, 2);
    EXPECT_LT(placed, 6);
    ExpectApart(boxes, small);
}

TEST(Boxes, OverlapDistanceAndNearestPoint) {
    const Box box{10, 10, 20, 10};
    EXPECT_TRUE(app::Overlap(box, {29, 19, 5, 5}));
    EXPECT_FALSE(app::Overlap(box, {30, 10, 5, 5}));  // touching is not overlapping
    EXPECT_DOUBLE_EQ(app::DistanceTo(box, {15, 15}), 0);
    EXPECT_DOUBLE_EQ(app::DistanceTo(box, {33, 24}), 5);
    EXPECT_EQ(app::NearestOn(box, {0, 15}), (app::Spot{10, 15}));
    EXPECT_EQ(app::NearestOn(box, {40, 0}), (app::Spot{30, 10}));
}

}  // namespace
