// The tree window: its record's life, failures while it is built, opening, the user's input as
// the pane hands it to the window's callbacks, and its geometry before and after resizes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/plugin/plugin_fixture.h"
#include "tests/support/input_queue.h"

namespace plugin_test {
namespace {

using TreeWindowLife = PluginTest;

// The failable toolkit operations that building one window makes.
long WindowBuildOperations() {
    // Arming position 0 makes no operation fail, so the build runs through and its count gives the
    // number of places where it can fail. The count is read after the destroy, so a failable
    // operation made there would be included as well.
    kx::SetFailAt(0);
    TreeWindowDestroy(TreeWindowCreate(nullptr));
    long count = kx::FailableCount();
    kx::SetFailAt(0);
    return count;
}

// The edit is the address of a plain int cast to MeshEdit, good for comparing and nothing else, so
// neither creating nor destroying a window may read through it.
TEST_F(TreeWindowLife, CreatedClosedWithEmptyHierarchy) {
    int edit = 0;
    auto* given = reinterpret_cast<MeshEdit*>(&edit);
    TreeWindow* tree = TreeWindowCreate(given);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->edit, given);
    EXPECT_EQ(tree->command, nullptr);
    EXPECT_TRUE(ListIsEmpty(&tree->roots));
    ASSERT_NE(tree->window, nullptr);
    EXPECT_NE(tree->treePane, nullptr);
    EXPECT_NE(tree->scrollerPane, nullptr);
    EXPECT_NE(tree->scroller, nullptr);
    EXPECT_EQ(WObjIsOpen(tree->window), 0);
    EXPECT_EQ(kx::Windows().size(), 1u);
    EXPECT_EQ(kx::OpenCheckpoints(), 0);
    TreeWindowDestroy(tree);
}

// Each k stops the build one step later, so more has to be undone each time: at 1 not even the
// record exists, at 5 the record, the window and both panes do. Adding a failable step to the
// creation changes the count, and the expected 5 has to change with it.
TEST_F(TreeWindowLife, FailureAtAnyPointLeavesNothing) {
    const long operations = WindowBuildOperations();
    EXPECT_EQ(operations, 5) << "record, window, tree pane, scroller pane, scroller";
    for (long k = 1; k <= operations; ++k) {
        SCOPED_TRACE("failure at operation " + std::to_string(k));
        kx::SetFailAt(k);
        EXPECT_EQ(TreeWindowCreate(nullptr), nullptr);
        // Shows that the null came from the injected failure and not from some other early return.
        // The checkpoint count below covers the error path, which must close what the creation
        // opened.
        EXPECT_TRUE(kx::FailureRaised());
        EXPECT_TRUE(kx::LiveBlocks().empty());
        EXPECT_TRUE(kx::Windows().empty());
        EXPECT_EQ(kx::OpenCheckpoints(), 0);
    }
}

// With retry on, a raised failure no longer ends in null: the creation goes on to return a
// complete window. Whatever the interrupted attempt had built must be gone or reused, because a
// leftover would show as a second window or a second live block.
TEST_F(TreeWindowLife, FailureRetriedBuildsOneWholeWindow) {
    const long operations = WindowBuildOperations();
    kx::SetRetry(true);
    for (long k = 1; k <= operations; ++k) {
        SCOPED_TRACE("failure at operation " + std::to_string(k));
        kx::SetFailAt(k);
        TreeWindow* tree = TreeWindowCreate(nullptr);
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(kx::FailureRaised());
        EXPECT_EQ(kx::Windows().size(), 1u);
        EXPECT_EQ(kx::LiveBlocks().size(), 1u) << "only the record";
        EXPECT_NE(tree->scroller, nullptr);
        EXPECT_EQ(kx::OpenCheckpoints(), 0);
        TreeWindowDestroy(tree);
        EXPECT_TRUE(kx::Windows().empty());
    }
}

// The second call returns 0 because it opened nothing, not because the window is closed, so
// callers must not read 0 as a closed window.
TEST_F(TreeWindowLife, OpensOnlyOnce) {
    TreeWindow* tree = TreeWindowCreate(nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(TreeWindowOpen(tree), 1);
    EXPECT_NE(WObjIsOpen(tree->window), 0);
    EXPECT_EQ(TreeWindowOpen(tree), 0);
    EXPECT_NE(WObjIsOpen(tree->window), 0);
    TreeWindowDestroy(tree);
}

// The record is put together by hand, without TreeWindowCreate, so both lists have to be
// initialised before NodeCreate can link nodes into them. Opening has to report 0 here, and
// destroying has to free the nodes and the record though there is no window to close.
TEST_F(TreeWindowLife, RecordWithoutWindowNeitherOpensNorDestroysOne) {
    auto* tree = static_cast<TreeWindow*>(StdAlloc(sizeof(TreeWindow)));
    NewList(&tree->roots);
    NewList(&tree->everyNode);
    OstrodNode* a = NodeCreate(tree, 1, nullptr);
    NodeCreate(tree, 2, a);
    EXPECT_EQ(TreeWindowOpen(tree), 0);
    TreeWindowDestroy(tree);  // the fixture checks that the nodes and the record are gone
    TreeWindowDestroy(nullptr);
}

// Destroying by walking down from the roots would miss the ring of x and y, and following children
// around it would not end. Destroy therefore has to reach nodes without relying on the hierarchy.
// The test holds no expectation after the destroy, since the fixture's leak check is what decides.
TEST_F(TreeWindowLife, DestroyReleasesChainsAndRings) {
    TreeWindow* tree = TreeWindowCreate(nullptr);
    ASSERT_NE(tree, nullptr);
    OstrodNode* a = NodeCreate(tree, 1, nullptr);
    NodeCreate(tree, 3, NodeCreate(tree, 2, a));
    OstrodNode* b = NodeCreate(tree, 4, nullptr);
    NodeCreate(tree, 5, b);
    // A ring, as a closed chain of tips leaves it: x and y are each other's child, off the roots.
    OstrodNode* x = NodeCreate(tree, 6, nullptr);
    OstrodNode* y = NodeCreate(tree, 7, x);
    // A node has a single link for its sibling list, so x must leave the roots before it is added
    // to y's children; linking it twice would corrupt both lists.
    Remove(&x->link);
    AddTail(&y->children, &x->link);
    x->parent = y;
    TreeWindowDestroy(tree);
}

// ---- geometry ---------------------------------------------------------------------------------

constexpr TagType kConfigTag = TagMake("BONZ");

// The window is created after the base set-up and destroyed before the base tear-down, so that the
// base's check for leftovers finds it gone. If creation fails, the tear-down still runs with a
// null tree, which TreeWindowDestroy accepts.
class TreeWindowGeometry : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        tree = TreeWindowCreate(nullptr);
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override {
        kx::SetInputSource(nullptr);
        TreeWindowDestroy(tree);
        PluginTest::TearDown();
    }
    // The user resizes the window (the toolkit clamps to its limits), then closes it.
    void UserResizes(int width, int height) {
        // The queue is a local object, so the input source must be cleared before returning or the
        // toolkit would keep a dangling pointer. The loop pumps until a negative result, which the
        // Close at the end brings about, and the window can then be opened again for the next
        // resize.
        test_support::InputQueue inputs({kx::Input::Resize(width, height), kx::Input::Close()});
        kx::SetInputSource(&inputs);
        TreeWindowOpen(tree);
        while (WManGetInput(tree->window, 1) >= 0) {}
        kx::SetInputSource(nullptr);
    }
    // These helpers return copies taken at the moment of the call, so a test has to ask again
    // after a resize. Calling value() on an empty optional throws, which fails the test if the
    // object is missing.
    kx::WindowInfo Window() { return kx::InspectWindow(tree->window).value(); }
    kx::PaneInfo Pane(WPaneHandle pane) { return kx::InspectPane(pane).value(); }
    kx::CompInfo Scroller() { return kx::InspectComp(tree->scroller).value(); }

    TreeWindow* tree = nullptr;
};

// The minimum is half the created size in both directions, 376 / 2 = 188 and 320 / 2 = 160. The
// order of the panes is checked too, tree pane first.
TEST_F(TreeWindowGeometry, WindowAsCreated) {
    kx::WindowInfo window = Window();
    EXPECT_EQ(window.title, "Ostrod Tree");
    EXPECT_EQ(window.configTag, kConfigTag);
    EXPECT_EQ(std::make_pair(window.width, window.height), std::make_pair(376, 320));
    EXPECT_EQ(std::make_pair(window.minWidth, window.minHeight), std::make_pair(188, 160));
    EXPECT_EQ(std::make_pair(window.maxWidth, window.maxHeight), std::make_pair(529, 1600));
    EXPECT_EQ(window.userData, tree);
    EXPECT_EQ(window.panes, (std::vector<WPaneHandle>{tree->treePane, tree->scrollerPane}));
    EXPECT_FALSE(window.open);
}

TEST_F(TreeWindowGeometry, TreePaneAsCreated) {
    kx::PaneInfo pane = Pane(tree->treePane);
    EXPECT_EQ(pane.kind, kx::PaneKind::Tree);
    EXPECT_EQ(pane.data, tree);
    EXPECT_EQ(pane.columnCount, 2);
    ASSERT_EQ(pane.columns.size(), 2u);
    EXPECT_EQ(pane.columns[0].title, "Ostrods");
    EXPECT_EQ(pane.columns[1].title, "Weight Map");
    EXPECT_EQ(std::make_pair(pane.columns[0].a, pane.columns[0].b), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(pane.columns[1].a, pane.columns[1].b), std::make_pair(1, 0));
    EXPECT_EQ(std::make_pair(pane.columns[0].width, pane.columns[1].width), std::make_pair(-3, -2));
    EXPECT_EQ(pane.selectType, 1);
    EXPECT_EQ(pane.scroller, tree->scroller);
    ASSERT_TRUE(pane.autoPosition);
    // The right edge is given relative to the window's, which leaves room for the scroller column:
    // 376 - 19 = 357 wide. The bottom offset of 0 gives the full height of 320.
    EXPECT_EQ((std::vector<int>{pane.autoLeft, pane.autoTop, pane.autoRight, pane.autoBottom}),
              (std::vector<int>{0, 0, -19, 0}));
    EXPECT_EQ((std::vector<int>{pane.x, pane.y, pane.width, pane.height}), (std::vector<int>{0, 0, 357, 320}));
}

// The column starts where the tree pane ends and fills the rest, 357 + 19 = 376. The scroller
// inside it is 2 narrower than the column but just as high.
TEST_F(TreeWindowGeometry, ScrollerColumnAsCreated) {
    kx::PaneInfo pane = Pane(tree->scrollerPane);
    EXPECT_EQ(pane.kind, kx::PaneKind::Components);
    EXPECT_EQ(pane.data, tree);
    EXPECT_EQ((std::vector<int>{pane.x, pane.y, pane.width, pane.height}), (std::vector<int>{357, 0, 19, 320}));
    EXPECT_EQ(pane.components, std::vector<ICompHandle>{tree->scroller});
    kx::CompInfo scroller = Scroller();
    EXPECT_EQ(scroller.kind, kCompScroller);
    EXPECT_EQ(scroller.userData, tree);
    const CompBox& box = scroller.box;
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.width, box.height, box.toolkit1, box.toolkit2}),
              (std::vector<int>{0, 0, 17, 320, 0, 0}));
    EXPECT_EQ(scroller.track, 1);
    EXPECT_EQ(scroller.orientation, 1);
}

// The expected column position is the clamped width less the column's 19: 188 - 19 = 169, 529 - 19
// = 510, and 300 - 19 = 281 where no limit applies.
struct ResizeCase {
    int width, height;      // asked by the user
    int paneX, paneHeight;  // where the scroller column ends up
};

// The cases share one window, so each resize starts from the size the previous one left, going
// from the minimum up to the maximum and back to a size in between.
TEST_F(TreeWindowGeometry, ScrollerColumnFollowsResizesToTheLimits) {
    const ResizeCase cases[] = {
        {10, 10, 169, 160},       // the minimum, 188 by 160
        {5000, 5000, 510, 1600},  // the maximum, 529 by 1600
        {300, 200, 281, 200},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        UserResizes(c.width, c.height);
        kx::PaneInfo pane = Pane(tree->scrollerPane);
        EXPECT_EQ((std::vector<int>{pane.x, pane.y, pane.width, pane.height}),
                  (std::vector<int>{c.paneX, 0, 19, c.paneHeight}));
        const CompBox box = Scroller().box;
        EXPECT_EQ((std::vector<int>{box.x, box.y, box.width, box.height}), (std::vector<int>{0, 0, 17, c.paneHeight}));
        kx::PaneInfo treePane = Pane(tree->treePane);
        EXPECT_EQ(treePane.x + treePane.width, c.paneX) << "the tree pane ends where the column begins";
        EXPECT_EQ(treePane.height, c.paneHeight);
    }
}

// The box is moved to y = 7 and its last two fields get values other than 0, so that a resize
// rebuilding the box from scratch would be noticed. The new height runs from the box's top to the
// window's bottom, 300 - 7 = 293, and the new width of 400 leaves the box alone.
TEST_F(TreeWindowGeometry, ResizeKeepsTheScrollerBoxButItsHeight) {
    const CompBox moved{0, 7, 17, 100, 3, 4};
    ICompSetBox(tree->scroller, &moved);
    TreeWindowResize(nullptr, tree, 400, 300);
    const CompBox box = Scroller().box;
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.width, box.height, box.toolkit1, box.toolkit2}),
              (std::vector<int>{0, 7, 17, 293, 3, 4}));
}

TEST_F(TreeWindowGeometry, ScrollerValueBecomesTheTopRow) {
    for (std::int32_t value : {5, 0, 12}) {
        EXPECT_EQ(ScrollerEvent(tree, tree->scroller, nullptr, &value), 1);
        EXPECT_EQ(Pane(tree->treePane).topRow, value);
    }
}

// ---- the pane's callbacks, as the user's input reaches them ----------------------------------------

// The window on A(B C) D, open, with each input handled by one pump as the activation's loop would.
class TreePaneInput : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Parents follow from shared points: B and C start at point 1, where A ends, so they
        // become A's children, while D on points 4 and 5 touches nothing and stays a root.
        OpenWindow(MeshOf({{kBone, {0, 1}, {{kBone, "A"}, {kWeight, "a-map"}}},
                           {kBone, {1, 2}, {{kBone, "B"}}},
                           {kBone, {1, 3}, {{kBone, "C"}}},
                           {kBone, {4, 5}, {{kBone, "D"}}}}));
        TreeWindowOpen(tree);
    }
    void Pump(const kx::Input& input) {
        test_support::InputQueue one({input, kx::Input::Close()});
        kx::SetInputSource(&one);
        // One call handles the given input and must return 0, as a negative value would mean the
        // window had closed. It stays open, so a test can pump several inputs in a row.
        EXPECT_EQ(WManGetInput(tree->window, 1), 0);
        kx::SetInputSource(nullptr);
    }
    // Every visible row as "depth open name map", the pane's own reading of the hierarchy.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (const kx::TreeRow& row : kx::TreeRows(tree->treePane)) {
            rows.push_back(std::to_string(row.depth) + " " + std::to_string(row.open) + " " + row.text0 + " " +
                           row.text1);
        }
        return rows;
    }

    static constexpr TagType kBone = TagMake("BONE");
    static constexpr TagType kWeight = TagMake("BNWT");
};

TEST_F(TreePaneInput, PaneReadsEveryRowThroughTheReadCallbacks) {
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0 1 A a-map", "1 1 B --", "1 1 C --", "0 1 D --"}));
    const std::vector<kx::TreeRow> rows = kx::TreeRows(tree->treePane);
    EXPECT_EQ(rows.at(0).childCount, 2);
    EXPECT_EQ(rows.at(3).childCount, 0);
    EXPECT_EQ(rows.at(1).item, NodeFind(tree, run->PolygonIds()[1], nullptr)) << "the rows' items are the nodes";
}

// Collapsing row 0 hides B and C, so D moves up from row 3 to row 1 while A remains row 0 for the
// expand. The flag is checked on the node because the open state must reach the node and not just
// the display.
TEST_F(TreePaneInput, ExpandAndCollapseReachTheNodes) {
    Pump(kx::Input::Collapse(0));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0 0 A a-map", "0 1 D --"}));
    EXPECT_EQ(NodeOf(tree->roots.head)->flags & kNodeExpanded, 0u);
    Pump(kx::Input::Expand(0));
    EXPECT_EQ(Rows().size(), 4u);
    EXPECT_EQ(NodeOf(tree->roots.head)->flags & kNodeExpanded, kNodeExpanded);
}

// Row 3 is D and row 1 is B, so D becomes B's child at depth 2 and is listed before C. The write
// ends the first edit, and a second one is begun in the later mode.
TEST_F(TreePaneInput, ADropReachesTheMeshAndTheRows) {
    Pump(kx::Input::DragOnto(3, 1));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0 1 A a-map", "1 1 B --", "2 1 D --", "1 1 C --"}));
    EXPECT_EQ(run->BeginModes(), (std::vector<int>{kEditModeActivation, kEditModeLater}));
    EXPECT_EQ(run->EndsOf(1), 1) << "the move was written through the first edit";
}

TEST_F(TreePaneInput, AClickReachesTheItemEventAndRefreshes) {
    // Kept for comparing addresses only; the click replaces the window's edit, so the old one must
    // not be used after the pump.
    MeshEdit* first = tree->edit;
    Pump(kx::Input::Click(2));
    EXPECT_NE(tree->edit, first);
    EXPECT_EQ(run->BeginModes(), (std::vector<int>{kEditModeActivation, kEditModeLater}));
    EXPECT_EQ(Rows().size(), 4u);
}

// Unlike the direct call to ScrollerEvent above, the value travels here from the user's input
// through the toolkit. Returning to 0 between the other values shows that 0 is a position like the
// rest.
TEST_F(TreePaneInput, TheScrollerMovesThePanesTopRow) {
    for (int value : {2, 0, 3}) {
        Pump(kx::Input::Scroll(value));
        EXPECT_EQ(kx::InspectPane(tree->treePane)->topRow, value);
    }
}

TEST_F(TreePaneInput, SlotsTheWindowDoesNotUseAreEmpty) {
    const TreePaneCallbacks* table = kx::InspectPane(tree->treePane)->callbacks;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->slot4, nullptr);
    EXPECT_EQ(table->slot6, nullptr);
    for (auto slot : table->slots9to13) EXPECT_EQ(slot, nullptr);
}

}  // namespace
}  // namespace plugin_test
