// The tree pane knows its rows only through the item callbacks: when it reads them, in which
// order, what it keeps, and what each input for a row asks of the callbacks.
#include <string>
#include <vector>

#include "tests/standins/kxtools3/fake_tree.h"
#include "tests/standins/kxtools3/toolkit_test.h"

namespace kxtools3_test {
namespace {

using kx::Input;

class TreePane : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        parts = BuildTreeWindow(small.tree);
        kx::SetInputSource(&input);
    }

    // Each visible row as "depth open childCount text0 text1".
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (const kx::TreeRow& row : kx::TreeRows(parts.pane))
            rows.push_back(std::to_string(row.depth) + " " + std::to_string(row.open) + " " +
                           std::to_string(row.childCount) + " " + row.text0 + " " + row.text1);
        return rows;
    }

    // Opens the window and sends it one input.
    std::int32_t Send(const Input& one) {
        if (!WObjIsOpen(parts.window)) WObjOpen(parts.window);
        input.Queue(parts.window, one);
        return WManGetInput(parts.window, 1);
    }

    SmallTree small;
    TreeWindowParts parts{};
    InputQueue input;
};

// Every row is read, those under closed rows too, so that rows open and close without a read.
TEST_F(TreePane, ReadsEveryRowOnOpenInDisplayOrderColumnZeroFirst) {
    EXPECT_TRUE(small.tree.calls.empty()) << "the pane read before its window opened";
    WObjOpen(parts.window);
    const std::vector<std::string> expected = {
        "count -",  "at - 0",                                      // the top level
        "text A 0", "text A 1", "open A",   "count A", "at A 0",   // A's children follow it
        "text B 0", "text B 1", "open B",   "count B", "at B 0",   // and B's, closed as it is
        "text C 0", "text C 1", "open C",   "count C",             //
        "at A 1",   "text D 0", "text D 1", "open D",  "count D",  //
        "at - 1",   "text E 0", "text E 1", "open E",  "count E",
    };
    EXPECT_EQ(small.tree.calls, expected);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0 1 2 A a", "1 0 1 B b", "1 0 0 D --", "0 0 0 E e"}))
        << "texts must be copied before the next call rewrites the buffer";
    EXPECT_EQ(kx::TreeRows(parts.pane)[1].item, &small.b);
}

TEST_F(TreePane, ReadsAgainOnUpdateOnlyAndANullChildEndsTheList) {
    WObjOpen(parts.window);
    small.b.open = true;
    EXPECT_EQ(Rows().size(), 4u) << "the pane read without being asked";
    TreePaneUpdate(parts.pane);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0 1 2 A a", "1 1 1 B b", "2 0 0 C c", "1 0 0 D --", "0 0 0 E e"}));
    small.tree.roots.insert(small.tree.roots.begin() + 1, nullptr);  // A, null, E: the list ends at A
    TreePaneUpdate(parts.pane);
    EXPECT_EQ(Rows().size(), 4u);
}

struct RowInputCase {
    const char* name;
    Input input;
    std::vector<std::string> events;
};

TEST_F(TreePane, RowInputsCallTheSlotWithTheRowsItem) {
    // A drag with its target and its position both set, so that each kind is seen to read its own.
    const auto drag = [](Input dragged, int other) {
        dragged.target = other;
        dragged.position = other;
        return dragged;
    };
    const std::vector<RowInputCase> cases = {
        {"click", Input::Click(1, 1), {"event B 1 {1,1,1,0}"}},
        {"double click", Input::DoubleClick(3, 0), {"event E 0 {3,0,2,0}"}},
        {"expand", Input::Expand(1), {"set-open B 1"}},
        {"collapse", Input::Collapse(0), {"set-open A 0"}},
        // Closed rows below are opened too, each row with children told once, depth first.
        {"expand a branch", Input::ExpandBranch(0), {"set-open A 1", "set-open B 1"}},
        {"collapse a branch", Input::CollapseBranch(0), {"set-open A 0", "set-open B 0"}},
        {"a branch of a row without children", Input::ExpandBranch(2), {}},
        // C is the third of every row, under the closed B: B opens, A is open already.
        {"reveal a row in a closed branch", Input::Reveal(2), {"set-open B 1"}},
        {"reveal a row that shows", Input::Reveal(1), {}},
        {"reveal past the last row", Input::Reveal(5), {}},
        {"drag onto", drag(Input::DragOnto(3, 0), 0), {"move E A 0"}},
        {"drag to the top", drag(Input::DragTop(1, 2), 2), {"move B - 2"}},
        {"expand a row without children", Input::Expand(2), {}},
        {"click past the last row", Input::Click(4), {}},
        {"click a column the pane lacks", Input::Click(0, 2), {}},
    };
    for (const RowInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        small.a.open = true;
        small.b.open = false;
        TreePaneUpdate(parts.pane);
        small.tree.events.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Send(c.input), 0);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(small.tree.events, c.events);
    }
}

TEST_F(TreePane, EveryRowIsReadUnderClosedRowsTooAndTheShownRowsStay) {
    WObjOpen(parts.window);
    small.a.open = true;
    small.b.open = false;
    TreePaneUpdate(parts.pane);
    std::vector<std::string> every;
    for (const kx::TreeRow& row : kx::EveryTreeRow(parts.pane))
        every.push_back(std::to_string(row.depth) + " " + std::to_string(row.open) + " " + row.text0);
    EXPECT_EQ(every, (std::vector<std::string>{"0 1 A", "1 0 B", "2 0 C", "1 0 D", "0 0 E"}));
    EXPECT_EQ(Rows().size(), 4u) << "C stays hidden";
}

TEST_F(TreePane, ReadsAfterEveryInput) {
    WObjOpen(parts.window);
    EXPECT_EQ(Send(Input::Expand(1)), 0);
    EXPECT_EQ(Rows()[2], "2 0 0 C c");
    EXPECT_EQ(Send(Input::Collapse(0)), 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0 0 2 A a", "0 0 0 E e"}));
}

TEST_F(TreePane, NullSlotsIgnoreTheirInput) {
    const TreePaneCallbacks readOnly = {FakeTree::Text,
                                        FakeTree::IsOpen,
                                        FakeTree::ChildCount,
                                        FakeTree::ChildAt,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        {}};
    kx::Reset();
    kx::SetInputSource(&input);
    parts = BuildTreeWindow(small.tree, &readOnly);
    for (const Input& row : {Input::Click(0), Input::Expand(0), Input::DragTop(0)}) EXPECT_EQ(Send(row), 0);
    EXPECT_TRUE(small.tree.events.empty());
    EXPECT_EQ(Rows().size(), 4u);
}

std::vector<int> g_scrolled;

std::int32_t HOST_CALL ScrollerMoved(void*, ICompHandle, void*, const std::int32_t* value) {
    g_scrolled.push_back(*value);
    return 1;
}

TEST_F(TreePane, ScrollClampsToTheRowsAndReportsTheValue) {
    g_scrolled.clear();
    ICompSetEventFunc(parts.scroller, ScrollerMoved);
    for (int value : {2, 99, -4}) EXPECT_EQ(Send(Input::Scroll(value)), 0);
    EXPECT_EQ(g_scrolled, (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(kx::InspectComp(parts.scroller)->value, 0);
}

TEST_F(TreePane, CloseEndsThePumpAndAClosedWindowAnswersAtOnce) {
    EXPECT_EQ(Send(Input::Close()), -1);
    EXPECT_EQ(WObjIsOpen(parts.window), 0);
    EXPECT_EQ(WManGetInput(parts.window, 1), -1);
    WObjOpen(parts.window);
    EXPECT_EQ(WManGetInput(parts.window, 1), -1) << "an empty source closes the window";
    EXPECT_EQ(WObjIsOpen(parts.window), 0);
    kx::SetInputSource(nullptr);
    WObjOpen(parts.window);
    EXPECT_EQ(WManGetInput(parts.window, 1), -1) << "no source closes the window";
}

TEST_F(TreePane, SharesOutNegativeColumnWidths) {
    EXPECT_EQ(kx::ColumnWidths(parts.pane), (std::vector<int>{214, 143}));
    TreePaneColWidthSet(parts.pane, 0, 100);
    EXPECT_EQ(kx::ColumnWidths(parts.pane), (std::vector<int>{100, 257}));
}

// A node that is its own only child, always open: a tree without end.
const char* HOST_CALL LoopText(void*, void*, std::int32_t) { return "loop"; }
std::int32_t HOST_CALL LoopOpen(void*, void*) { return 1; }
std::int32_t HOST_CALL LoopCount(void*, void*) { return 1; }
void* HOST_CALL LoopChild(void* data, void*, std::int32_t) { return data; }

// A tree without end is cut off at the most rows a pane reads; its depth alone stops nothing.
TEST_F(TreePane, StopsReadingARunawayTreeAndSaysSo) {
    const TreePaneCallbacks loop = {LoopText, LoopOpen, LoopCount, LoopChild, nullptr,
                                    nullptr,  nullptr,  nullptr,   nullptr,   {}};
    int anchor = 0;
    WPaneHandle pane = WPaneCreateTree(&anchor, &loop);
    ::testing::internal::CaptureStderr();
    TreePaneUpdate(pane);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("stopped reading"), std::string::npos) << said;
    const std::vector<kx::TreeRow> rows = kx::TreeRows(pane);
    ASSERT_EQ(rows.size(), 100000u);
    EXPECT_EQ(rows.back().depth, 99999);
    WPaneDestroy(pane);
}

// Nodes of a chain, each the next one's parent; the last has no child.
constexpr std::intptr_t kChainLength = 5000;
std::int32_t HOST_CALL ChainCount(void*, void* item) {
    return item == nullptr || reinterpret_cast<std::intptr_t>(item) < kChainLength ? 1 : 0;
}
void* HOST_CALL ChainChild(void*, void* parent, std::int32_t) {
    return reinterpret_cast<void*>(reinterpret_cast<std::intptr_t>(parent) + 1);
}

TEST_F(TreePane, ReadsAChainOfAnyDepthWhole) {
    const TreePaneCallbacks chain = {LoopText, LoopOpen, ChainCount, ChainChild, nullptr,
                                     nullptr,  nullptr,  nullptr,    nullptr,    {}};
    WPaneHandle pane = WPaneCreateTree(nullptr, &chain);
    ::testing::internal::CaptureStderr();
    TreePaneUpdate(pane);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const std::vector<kx::TreeRow> rows = kx::TreeRows(pane);
    ASSERT_EQ(rows.size(), std::size_t(kChainLength));
    for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i].depth, int(i));
    WPaneDestroy(pane);
}

}  // namespace
}  // namespace kxtools3_test
