// The toolkit's drawing layout, which the front end maps the screen back through: each line it
// names shows that row, the cells begin where it says, and the dialog's field text where it says.
#include <gtest/gtest.h>

#include "standins/kxtools3/driver.h"
#include "tests/standins/kxtools3/drawn_text.h"
#include "tests/standins/kxtools3/fake_tree.h"

namespace {

using namespace kxtools3_test;

// Checks that the places kx::DrawLayout reports match what kx::Draw prints for the same window. A
// test builds and sizes a window, takes the drawing and the layout with no change between them,
// then reads the drawing at the reported places. Columns are counted in terminal cells, not bytes,
// so lines are read through Span. An absent part is reported as -1 or as an empty list.
class DrawLayoutTest : public testing::Test {
protected:
    void SetUp() override { kx::Reset(); }
    // A failed ASSERT leaves a test before its WObjDestroy; the reset keeps that window from the
    // next test.
    void TearDown() override { kx::Reset(); }
};

TEST_F(DrawLayoutTest, NamesTheLineOfEveryShownRowAndWhereCellsBegin) {
    SmallTree small;
    const TreeWindowParts parts = BuildTreeWindow(small.tree);
    WObjSetSize(parts.window, 376, 96);  // room for the headings and three rows only
    // With row 0 scrolled off, row numbers differ from positions on the screen, so counting from
    // the first shown line would fail.
    TreePaneTopItemSet(parts.pane, 1);
    TreePaneUpdate(parts.pane);
    const std::vector<kx::TreeRow> rows = kx::TreeRows(parts.pane);
    const std::vector<std::string> lines = Lines(kx::Draw(parts.window));
    const kx::DrawnLayout layout = kx::DrawLayout(parts.window);
    // There is one entry for every drawn line, frame and headings included, which makes the
    // indexing below valid.
    ASSERT_EQ(layout.rowOfLine.size(), lines.size());
    std::vector<int> shown;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const int row = layout.rowOfLine[line];
        // Negative marks a line that shows no row.
        if (row < 0) continue;
        shown.push_back(row);
        const kx::TreeRow& drawn = rows[static_cast<std::size_t>(row)];
        ASSERT_EQ(layout.cellStarts.size(), 2u);
        const std::string first = Span(lines[line], static_cast<std::size_t>(layout.cellStarts[0]));
        const std::string second = Span(lines[line], static_cast<std::size_t>(layout.cellStarts[1]));
        // Guide lines and a fold marker may precede the name, so it is searched for; the second
        // text must begin exactly at its cell.
        EXPECT_NE(first.find(drawn.text0), std::string::npos) << lines[line];
        EXPECT_EQ(second.substr(0, drawn.text1.size()), drawn.text1) << lines[line];
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));  // from the top row on, as many as fit
    EXPECT_EQ(layout.rowOfLine[2], 1);              // the first line under the headings
    ASSERT_GE(layout.scrollerColumn, 0);
    for (std::size_t line = 1; line + 1 < lines.size(); ++line) {
        const auto column = static_cast<std::size_t>(layout.scrollerColumn);
        const std::string mark = Span(lines[line], column, column + 1);
        EXPECT_TRUE(mark == "#" || mark == ":") << lines[line];
    }
    EXPECT_EQ(layout.fieldLine, -1);
    WObjDestroy(parts.window);
}

TEST_F(DrawLayoutTest, NamesWhereTheDialogFieldTextBegins) {
    FakeTree tree;
    WObjHandle window = WObjCreate(&tree);
    WObjSetSize(window, 394, 76);
    WPaneHandle pane = WPaneCreateComp();
    WPaneSetWindow(pane, window);
    ICompHandle buttons = WPaneCompAdd(pane, kCompButtonGroup);
    ICompDLGSetButtons(buttons, 2);
    ICompHandle field = WPaneCompAdd(pane, kCompTextField);
    ICompSetLabel(field, "Name");
    ICompSetText(field, "Spine");
    const std::vector<std::string> lines = Lines(kx::Draw(window));
    const kx::DrawnLayout layout = kx::DrawLayout(window);
    // Must stop here on -1, which the cast below would turn into a huge index.
    ASSERT_GE(layout.fieldLine, 0);
    const std::string& line = lines[static_cast<std::size_t>(layout.fieldLine)];
    const auto column = static_cast<std::size_t>(layout.fieldColumn);
    // Six cells hold the five letters and the closing bracket; a column one too small would give
    // "[Spine".
    EXPECT_EQ(Span(line, column, column + 6), "Spine]") << line;
    EXPECT_TRUE(layout.cellStarts.empty());
    EXPECT_EQ(layout.scrollerColumn, -1);
    // Without a tree pane, no line has a row.
    for (const int row : layout.rowOfLine) EXPECT_EQ(row, -1);
    WObjDestroy(window);
}

// The front end clicks and marks the buttons where the layout says they are.
TEST_F(DrawLayoutTest, NamesTheCellsOfEveryButton) {
    FakeTree tree;
    WObjHandle window = WObjCreate(&tree);
    WPaneHandle pane = WPaneCreateComp();
    WPaneSetWindow(pane, window);
    ICompHandle field = WPaneCompAdd(pane, kCompTextField);
    ICompSetText(field, "Spine");
    ICompHandle buttons = WPaneCompAdd(pane, kCompButtonGroup);
    ICompDLGSetButtons(buttons, 2);
    ICompDLGSetItemLabel(buttons, 0, "OK");
    ICompDLGSetItemLabel(buttons, 1, "Cancel");
    const struct {
        // One window is resized for each case, so the drawing and layout are taken anew each time.
        int width;
        std::vector<std::string> shown;  // what each reported button's cells hold
    } cases[] = {
        {394, {"[ OK ]", "[ Cancel ]"}},
        {120, {"[ OK ]", "[ Can\u2026"}},  // a frame too narrow cuts the last one short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        WObjSetSize(window, c.width, 76);
        const std::vector<std::string> lines = Lines(kx::Draw(window));
        const kx::DrawnLayout layout = kx::DrawLayout(window);
        // Also guards the indexing of both lists in the loop.
        ASSERT_EQ(layout.buttons.size(), c.shown.size());
        for (std::size_t index = 0; index < c.shown.size(); ++index) {
            const kx::DrawnButton& button = layout.buttons[index];
            EXPECT_EQ(button.index, static_cast<int>(index));
            // Buttons lie below the field. As fieldLine is at least -1, passing this also keeps
            // the line from being negative before the cast.
            ASSERT_GT(button.line, layout.fieldLine);
            const std::string& line = lines[static_cast<std::size_t>(button.line)];
            const auto from = static_cast<std::size_t>(button.from);
            // `to` is one past the last cell. In the narrow frame the cut button covers six cells,
            // the ellipsis included, instead of the ten of "[ Cancel ]".
            EXPECT_EQ(Span(line, from, static_cast<std::size_t>(button.to)), c.shown[index]) << line;
        }
    }
    WObjDestroy(window);
}

TEST_F(DrawLayoutTest, IsEmptyForAWindowThatIsGone) {
    FakeTree tree;
    WObjHandle window = WObjCreate(&tree);
    WObjDestroy(window);
    // A destroyed window yields no lines at all, rather than lines marked -1.
    EXPECT_TRUE(kx::DrawLayout(window).rowOfLine.empty());
}

}  // namespace
