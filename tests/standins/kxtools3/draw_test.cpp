// The tree window drawn as text: guide lines that tell a top-level row from a child, fold markers,
// and texts that keep their cells whatever their length or bytes.
#include <string>
#include <vector>

#include "tests/standins/kxtools3/drawn_text.h"
#include "tests/standins/kxtools3/fake_tree.h"
#include "tests/standins/kxtools3/toolkit_test.h"
#include "tests/support/input_queue.h"

namespace kxtools3_test {
namespace {

class Drawing : public ToolkitTest {
protected:
    std::string Drawn(FakeTree& tree) {
        const TreeWindowParts parts = BuildTreeWindow(tree);
        TreePaneUpdate(parts.pane);
        std::string drawing = kx::Draw(parts.window);
        secondColumn_ = static_cast<std::size_t>(kx::DrawLayout(parts.window).cellStarts.at(1));
        WObjDestroy(parts.window);
        return drawing;
    }

    // The first column of each row line, without the padding after it.
    std::vector<std::string> FirstColumns(const std::string& drawing, std::size_t rows) const {
        std::vector<std::string> firsts;
        const std::vector<std::string> lines = Lines(drawing);
        for (std::size_t line = 2; line < 2 + rows && line < lines.size(); ++line) {
            std::string text = Span(lines[line], 1, secondColumn_);
            text.erase(text.find_last_not_of(' ') + 1);
            firsts.push_back(text);
        }
        return firsts;
    }

    std::size_t secondColumn_ = 0;
};

TEST_F(Drawing, GuideLinesShowWhereEachRowHangs) {
    FakeNode c{"C", "c", false, {}};
    FakeNode x{"X", "x", false, {}};
    FakeNode d{"D", "d", false, {&x}};
    FakeNode b{"B", "b", true, {&c, &d}};
    FakeNode e{"E", "e", false, {}};
    FakeNode a{"A", "a", true, {&b, &e}};
    FakeNode f{"F", "f", false, {}};
    FakeNode h{"H", "h", false, {}};
    FakeNode g{"G", "g", true, {&h}};
    FakeTree tree;
    tree.roots = {&a, &f, &g};
    EXPECT_EQ(FirstColumns(Drawn(tree), 8), (std::vector<std::string>{
                                                "\u25be A",                     // ▾ A: open, at the top level
                                                "\u251c\u2500\u25be B",         // ├─▾ B: A's child, more follow
                                                "\u2502 \u251c\u2500\u2500 C",  // │ ├── C: the guide of B's list
                                                "\u2502 \u2514\u2500\u25b8 D",  // │ └─▸ D: closed, last of B's
                                                "\u2514\u2500\u2500 E",         // └── E: A's last child
                                                "  F",                          // a top-level leaf: no connector
                                                "\u25be G",
                                                "\u2514\u2500\u2500 H",
                                            }));
}

TEST_F(Drawing, TextsKeepTheirCellsLongShortOrNotUtf8) {
    FakeNode long_{std::string(60, 'L'), std::string(40, 'w'), false, {}};
    FakeNode accented{"\xC3\x89paule", "\xC3\xA9", false, {}};  // "Épaule", "é": two bytes a character
    FakeNode broken{"bad\xFF\xC3", "tab\there", false, {}};
    FakeTree tree;
    tree.roots = {&long_, &accented, &broken};
    const std::vector<std::string> lines = Lines(Drawn(tree));
    ASSERT_GE(lines.size(), 5u);
    for (const std::string& line : lines) EXPECT_EQ(Cells(line), Cells(lines[0])) << line;
    // Cut to their cells in their middle and marked so, the name and the weight map alike.
    EXPECT_NE(lines[2].find("LLLL\u2026LLLL"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(" www"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("www\u2026www"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("  \xC3\x89paule "), std::string::npos) << lines[3];
    // What is not UTF-8, and a control character, as the escapes every other place shows them by.
    EXPECT_NE(lines[4].find("  bad\\xFF\\xC3 "), std::string::npos) << lines[4];
    EXPECT_NE(lines[4].find("tab\\there"), std::string::npos) << lines[4];
}

// The window is 376 wide: 43 cells of rows, shared 3 to 2 as 25 and 18.
TEST_F(Drawing, ColumnsKeepTheirSharesWhileBothNeedThemAndLendWhatTheyDoNot) {
    struct Case {
        const char* name;
        std::string text0;
        std::string text1;
        std::size_t secondColumn;  // where the weight maps begin
    };
    const std::string longName(40, 'n'), longMap(30, 'w');
    for (const Case& c : std::vector<Case>{{"both long", longName, longMap, 26},
                                           {"short names lend: to the heading and a space", "Hip", longMap, 1 + 7 + 1},
                                           {"short weight maps lend", longName, "--", 1 + 43 - 10},
                                           {"both short", "Hip", "--", 26}}) {
        SCOPED_TRACE(c.name);
        FakeNode node{c.text0, c.text1, false, {}};
        FakeTree tree;
        tree.roots = {&node};
        const std::vector<std::string> lines = Lines(Drawn(tree));
        EXPECT_EQ(secondColumn_, c.secondColumn) << lines[2];
    }
}

// A name keeps at least half of its column however deep it hangs: the indent's levels narrow to a
// cell, and past that the levels nearest the top show as "…".
TEST_F(Drawing, DeepRowsKeepHalfTheirColumnForTheName) {
    constexpr int kDepth = 40;
    std::vector<FakeNode> chain(kDepth);
    for (int depth = 0; depth < kDepth; ++depth) {
        chain[static_cast<std::size_t>(depth)].name = "N" + std::to_string(depth);
        chain[static_cast<std::size_t>(depth)].weight = std::string(20, 'w');
        chain[static_cast<std::size_t>(depth)].open = true;
        if (depth + 1 < kDepth)
            chain[static_cast<std::size_t>(depth)].children = {&chain[static_cast<std::size_t>(depth) + 1]};
    }
    FakeTree tree;
    tree.roots = {&chain[0]};
    const TreeWindowParts parts = BuildTreeWindow(tree);
    WObjSetSize(parts.window, 376, 1600);
    TreePaneUpdate(parts.pane);
    const std::vector<std::string> lines = Lines(kx::Draw(parts.window));
    const std::size_t column = 1;
    const auto second = static_cast<std::size_t>(kx::DrawLayout(parts.window).cellStarts.at(1));
    WObjDestroy(parts.window);
    for (int depth = 0; depth < kDepth; ++depth) {
        const std::string cell = Span(lines[2 + static_cast<std::size_t>(depth)], column, second);
        const std::string name = "N" + std::to_string(depth) + " ";
        const std::size_t at = cell.find(name);
        ASSERT_NE(at, std::string::npos) << cell;
        EXPECT_LE(Cells(cell.substr(0, at)), (second - column - 1) / 2) << cell;
    }
    // Forty levels are too many for two cells each: a level takes one, and the deepest rows begin
    // with "…".
    EXPECT_EQ(Span(lines[4], 1, 5), " \u2514\u2500\u25be") << lines[4];
    EXPECT_NE(Span(lines[2 + kDepth - 1], 1, 3).find("\u2026"), std::string::npos) << lines[2 + kDepth - 1];
}

// Japanese names take two cells a character: every line stays as wide as the frame, and a name
// too long for its cell is cut between characters.
TEST_F(Drawing, WideCharactersTakeTwoCellsAndCombiningMarksNone) {
    FakeNode arm{"\xE5\xB7\xA6\xE8\x85\x95", "\xE8\x85\x95", false, {}};  // 左腕, 腕
    FakeNode longName{std::string(30, 'x') + "\xE9\xAA\xA8\xE9\xAA\xA8", "w", false, {}};
    FakeNode accented{"Epaule\xCC\x81", "e\xCC\x81", false, {}};
    FakeTree tree;
    tree.roots = {&arm, &longName, &accented};
    const std::vector<std::string> lines = Lines(Drawn(tree));
    for (const std::string& line : lines) EXPECT_EQ(Cells(line), Cells(lines[0])) << line;
    EXPECT_EQ(Span(lines[2], secondColumn_, secondColumn_ + 2), "\xE8\x85\x95") << lines[2];
    EXPECT_NE(lines[3].find("\u2026"), std::string::npos) << lines[3];
    EXPECT_EQ(Span(lines[4], secondColumn_, secondColumn_ + 1), "e\xCC\x81") << lines[4];
}

// Twenty rows in a window at its smallest, which shows seven under the headings: the last top row
// that is any use is 13, and there the thumb is on the last line of eight, at 0 on the first.
TEST_F(Drawing, TheScrollThumbRunsFromTheFirstLineToTheLast) {
    std::vector<FakeNode> nodes(20);
    FakeTree tree;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        nodes[index].name = "R" + std::to_string(index);
        tree.roots.push_back(&nodes[index]);
    }
    const TreeWindowParts parts = BuildTreeWindow(tree);
    WObjSetSize(parts.window, 376, 160);
    test_support::InputQueue input;
    kx::SetInputSource(&input);
    WObjOpen(parts.window);
    const auto thumbLine = [&](int value) {
        input.Queue(parts.window, kx::Input::Scroll(value));
        WManGetInput(parts.window, 1);
        const std::vector<std::string> lines = Lines(kx::Draw(parts.window));
        const auto column = static_cast<std::size_t>(kx::DrawLayout(parts.window).scrollerColumn);
        for (std::size_t line = 0; line < lines.size(); ++line)
            if (Span(lines[line], column, column + 1) == "#") return static_cast<int>(line);
        return -1;
    };
    EXPECT_EQ(thumbLine(0), 1);
    EXPECT_EQ(thumbLine(6), 4);
    EXPECT_EQ(thumbLine(12), 7);
    EXPECT_EQ(thumbLine(13), 8);
    EXPECT_EQ(thumbLine(19), 8) << "past the last useful top row the thumb stays at the bottom";
    kx::SetInputSource(nullptr);
    WObjDestroy(parts.window);
}

}  // namespace
}  // namespace kxtools3_test
