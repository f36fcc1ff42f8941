// The front end's logic without a terminal: the field's editing, what keys and the mouse make of
// the tree window, and what keys make in the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standins/terminal/dialog_keys.h"
#include "standins/terminal/field_editor.h"
#include "standins/terminal/tree_keys.h"

namespace {

using term::Key;
using term::KeyPress;
using Kind = kx::Input::Kind;

// For keys that carry no character; the code stays 0, so a case that types something has to use C
// or spell out Key::Char with its code point.
KeyPress K(Key key) { return {key, 0}; }
// The cast goes through unsigned char because plain char may be signed: a byte above 0x7F would
// otherwise become a negative or huge code.
KeyPress C(char c) { return {Key::Char, static_cast<unsigned char>(c)}; }

// ---- the field ------------------------------------------------------------------------------

struct FieldCase {
    // Doubles as the test's name through the lambda of the instantiation, so it must be unique
    // there and hold nothing but letters, digits and underscores, as googletest demands.
    const char* name;
    const char* start;
    std::vector<KeyPress> keys;
    const char* text;
    std::size_t cursor;  // in bytes
    // Passed on to the editor's constructor: the field opens with its whole text selected, so the
    // first key either replaces that text or just lets go of the selection.
    bool selected = false;
};

// googletest finds this overload through the argument's namespace and prints the case's name on a
// failure instead of the struct's raw bytes.
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

class FieldEditing : public testing::TestWithParam<FieldCase> {};

// A new editor has its cursor behind the text, which the cases rely on: "Che" with s and t typed
// gives "Chest" and cursor 5 without any key that moves there first.
TEST_P(FieldEditing, EndsWithTextAndCursor) {
    const FieldCase& c = GetParam();
    term::FieldEditor field(c.start, c.selected);
    for (const KeyPress key : c.keys) field.Apply(key);
    EXPECT_EQ(field.Text(), c.text);
    // The cursor is checked as a byte offset, not a count of characters: after a and the joiner
    // U+200D, which takes three bytes in UTF-8, it stands at 4.
    EXPECT_EQ(field.Cursor(), c.cursor);
}

// A letter and its combining accent are stepped over and deleted as one. "ae" with the accent CC
// 81 is four bytes, so Left goes from 4 to 1, and the typed x lands between a and e with the
// cursor at 2. On a selected text Left and End drop the selection but keep the text: Left puts the
// cursor at 0, so x gives "xarm" with cursor 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldEditing,
    testing::Values(
        FieldCase{"TypingGoesOnAfterTheText", "Che", {C('s'), C('t')}, "Chest", 5},
        FieldCase{"BackspaceTakesTheCharacterBeforeTheCursor",
                  "Chest",
                  {K(Key::Backspace), K(Key::Backspace), C('X')},
                  "CheX",
                  4},
        FieldCase{"HomeThenDeleteTakesTheFirst", "abc", {K(Key::Home), K(Key::Delete)}, "bc", 0},
        FieldCase{"InsertsAtTheCursor", "abc", {K(Key::Left), K(Key::Left), C('Z')}, "aZbc", 2},
        FieldCase{"RightStopsAtTheEnd", "ab", {K(Key::Right), K(Key::Right), C('c')}, "abc", 3},
        FieldCase{"EndAfterHome", "abc", {K(Key::Home), K(Key::End), K(Key::Backspace)}, "ab", 2},
        FieldCase{"NothingToTakeInAnEmptyField", "", {K(Key::Backspace), K(Key::Delete), K(Key::Left)}, "", 0},
        FieldCase{"DeleteAtTheEndTakesNothing", "ab", {K(Key::Delete)}, "ab", 2},
        FieldCase{"SpaceIsACharacterControlsAreNot", "ab", {K(Key::Space), C('\x01'), C('\x7f')}, "ab ", 3},
        FieldCase{"DisplayCodesAreNoCharacters", "ab", {{Key::Char, U'\u202E'}, {Key::Char, U'\u2028'}}, "ab", 2},
        FieldCase{"JoinersAre", "a", {{Key::Char, U'\u200D'}}, "a\u200D", 4},
        FieldCase{"TypingReplacesASelectedText", "forearm.l", {C('h'), C('a')}, "ha", 2, true},
        FieldCase{"BackspaceClearsASelectedText", "forearm.l", {K(Key::Backspace)}, "", 0, true},
        FieldCase{"LeftKeepsASelectedTextWithTheCursorAtItsStart", "arm", {K(Key::Left), C('x')}, "xarm", 1, true},
        FieldCase{"EndKeepsASelectedText", "arm", {K(Key::End), C('s')}, "arms", 4, true},
        FieldCase{"CtrlUClears", "arm", {K(Key::Left), K(Key::ClearField), C('x')}, "x", 1},
        // 左腕 and a typed 手: three bytes a character, edited whole.
        FieldCase{"BackspaceTakesAWholeCharacter",
                  "\xE5\xB7\xA6\xE8\x85\x95",
                  {K(Key::Backspace), {Key::Char, U'\u624B'}},
                  "\xE5\xB7\xA6\xE6\x89\x8B",
                  6},
        FieldCase{"ArrowsStepOverWholeCharacters",
                  "\xE5\xB7\xA6\xE8\x85\x95",
                  {K(Key::Left), K(Key::Delete)},
                  "\xE5\xB7\xA6",
                  3},
        FieldCase{"ALetterKeepsItsAccent", "ae\xCC\x81", {K(Key::Left), C('x')}, "axe\xCC\x81", 2},
        FieldCase{"BackspaceTakesALetterWithItsAccent", "ae\xCC\x81", {K(Key::Backspace)}, "a", 1}),
    [](const auto& param) { return param.param.name; });

// The calls build on each other: the editor remembers where its view started, so their order
// matters and the one field is used through the whole sequence.
TEST(FieldView, KeepsTheCursorInsideANarrowField) {
    term::FieldEditor field(std::string(30, 'x'));
    // The cursor stands in cell 30, and the ten cells 21 to 30 are the ones that end with it.
    EXPECT_EQ(field.ViewStart(10), 21u);  // the cursor after the last character is the view's last cell
    // Five steps bring the cursor to cell 25, still within the cells 21 to 30 shown before, so the
    // start must not follow it.
    for (int i = 0; i < 5; ++i) field.Apply(K(Key::Left));
    EXPECT_EQ(field.ViewStart(10), 21u);  // moving inside the view does not move it
    field.Apply(K(Key::Home));
    EXPECT_EQ(field.ViewStart(10), 0u);
    // Five characters and the cursor's own cell make six, which fit in ten, so the view has no
    // reason to leave the start of the text.
    EXPECT_EQ(term::FieldEditor("short").ViewStart(10), 0u);
}

// The width is given in cells but the result is a byte offset. 手 begins in cell 4 and at byte 6,
// and 6 is what is expected.
TEST(FieldView, CountsCellsWideCharactersTakingTwo) {
    term::FieldEditor field("\xE5\xB7\xA6\xE8\x85\x95\xE6\x89\x8B");  // 左腕手: six cells
    // With 手 and the cursor three cells are taken; 腕 would make it five, one more than the width.
    // A wide character is never shown by half, so one cell stays empty.
    EXPECT_EQ(field.ViewStart(4), 6u);  // 手 and the cursor's cell fit in four; 腕 does not
    // Six cells of text and one for the cursor fill a width of seven exactly. A new editor is made
    // from the text so that the view start kept by the first one has no part in the result.
    EXPECT_EQ(term::FieldEditor(field.Text()).ViewStart(7), 0u);
}

// The unnamed namespace keeps this type apart from the PasteCase of the key reading tests, which
// has other members.
struct PasteCase {
    const char* name;
    const char* pasted;
    const char* text;  // in a field that held "ab", the cursor between a and b
};

void PrintTo(const PasteCase& c, std::ostream* out) { *out << c.name; }

class FieldPaste : public testing::TestWithParam<PasteCase> {};

TEST_P(FieldPaste, GoesInAtTheCursorAsOneLine) {
    term::FieldEditor field("ab");
    // One step left from the end puts the cursor between a and b, so text that was wrongly
    // appended or put in front would show.
    field.Apply(K(Key::Left));
    field.Paste(GetParam().pasted);
    EXPECT_EQ(field.Text(), GetParam().text);
    // The cursor must end up behind the pasted text, right before the b, which is one byte: for
    // "aHand.Lb" that is 8 - 1 = 7. When nothing is left of the paste, "ab" gives 1, where the
    // cursor already was.
    EXPECT_EQ(field.Cursor(), std::string(GetParam().text).size() - 1);
}

// A carriage return with its line feed counts as one break, so "x\r\ny" has one space between x
// and y, not two. Of an escape sequence just the Esc itself is taken out; the printable "[2J"
// behind it stays as text.
INSTANTIATE_TEST_SUITE_P(
    Pastes, FieldPaste,
    testing::Values(PasteCase{"Text", "Hand.L", "aHand.Lb"}, PasteCase{"Japanese", "\u5de6\u624b", "a\u5de6\u624bb"},
                    PasteCase{"ALineBreakAtTheEndIsLeftOut", "Hand\r\n", "aHandb"},
                    PasteCase{"LineBreaksAndTabsInsideAreSpaces", "x\r\ny\nz\rw\tv", "ax y z w vb"},
                    PasteCase{"DisplayCodesAreLeftOut", "x\x1b[2J\u202Ey\u0085", "ax[2Jyb"},
                    PasteCase{"NothingLeft", "\r\n", "ab"}),
    [](const auto& param) { return param.param.name; });

// This plain test can share the name FieldPaste because the parameterised suite is registered
// under its prefix, as Pastes/FieldPaste.
TEST(FieldPaste, ReplacesASelectedText) {
    term::FieldEditor field("Hip", true);
    field.Paste("Spine");
    EXPECT_EQ(field.Text(), "Spine");
    EXPECT_FALSE(field.Selected());
    term::FieldEditor kept("Hip", true);
    // A line break at the end is left out, so nothing remains to insert. The selected text must
    // not be deleted before that is known, or such a paste would empty the field.
    kept.Paste("\n");
    EXPECT_EQ(kept.Text(), "Hip") << "a paste of nothing changes nothing";
    EXPECT_TRUE(kept.Selected());
}

// ---- the tree window's keys --------------------------------------------------------------------

kx::TreeRow Row(int depth, int open, int children, const char* name) {
    // Members not set below keep the defaults of kx::TreeRow.
    kx::TreeRow row;
    // The tree is a flat list in display order: a row's parent is the nearest row before it with a
    // smaller depth. For D in row 2 at depth 1 that is A in row 0.
    row.depth = depth;
    row.open = open;
    // Kept apart from open: children with open 0 make a row that can be expanded, while 0 children
    // make a leaf. The children of a closed row are not in the list, as with B's one child.
    row.childCount = children;
    row.text0 = name;
    return row;
}

// A (open) over B (closed, one child) and D; then E at the top level.
const term::RowList& SmallRows() {
    // Static because each TreeScreen keeps a pointer to this list, which has to outlive the
    // function's return. The cases use the indices A 0, B 1, D 2 and E 3.
    static const term::RowList rows({Row(0, 1, 2, "A"), Row(1, 0, 1, "B"), Row(1, 0, 0, "D"), Row(0, 0, 0, "E")});
    return rows;
}

// topRow is the first row in view and pageRows how many fit. The default of 10 holds the four rows
// with room to spare, so scrolling plays no part unless a case asks for less.
term::TreeScreen SmallScreen(int topRow = 0, int pageRows = 10) {
    term::TreeScreen screen;
    screen.rows = &SmallRows();
    screen.topRow = topRow;
    screen.pageRows = pageRows;
    return screen;
}

// The members left at 0 are compared as well, so a case also states that the input sets nothing it
// has no use for.
struct Expected {
    Kind kind;
    int row = 0;
    int column = 0;
    // For a drop, the row it was made on: the selected row when it came from the keys. A mouse
    // release below the rows has no such row and expects 0.
    int target = 0;
    // For a Scroll, the new top row itself, not the distance moved. It stops at the row count less
    // the page, so four rows with three on a page give at most 4 - 3 = 1.
    int value = 0;
    // For DragTop, the place among the top-level rows, counted without the dragged one. A dragged
    // to before E gives 0, since A no longer counts; E dropped on itself gives 1, as A is still
    // before it.
    int position = 0;
};

void ExpectInput(const std::optional<kx::Input>& input, const std::optional<Expected>& expected) {
    // ASSERT leaves just this function, which is enough to keep the lines below from reading an
    // empty optional; the calling test goes on after it.
    ASSERT_EQ(input.has_value(), expected.has_value());
    if (!expected) return;
    EXPECT_EQ(input->kind, expected->kind);
    EXPECT_EQ(input->row, expected->row);
    EXPECT_EQ(input->column, expected->column);
    EXPECT_EQ(input->target, expected->target);
    EXPECT_EQ(input->value, expected->value);
    EXPECT_EQ(input->position, expected->position);
}

// before is what the keys start from, after is what must be left of it, with an empty third member
// meaning that no row is picked. An empty input means that the last key, too, asks nothing of the
// host.
struct TreeKeyCase {
    const char* name;
    term::TreeSelection before;
    std::vector<KeyPress> keys;  // all but the last make no input
    std::optional<Expected> input;
    term::TreeSelection after;
    int topRow = 0;
    int pageRows = 10;
};

void PrintTo(const TreeKeyCase& c, std::ostream* out) { *out << c.name; }

class TreeKeys : public testing::TestWithParam<TreeKeyCase> {};

TEST_P(TreeKeys, MakeTheInputAndMoveTheSelection) {
    const TreeKeyCase& c = GetParam();
    // One screen serves the whole case: nothing carries out the inputs here, so rows and top row
    // stay as they were while the selection moves.
    const term::TreeScreen screen = SmallScreen(c.topRow, c.pageRows);
    term::TreeSelection selection = c.before;
    std::optional<kx::Input> input;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        input = term::TreeKey(selection, screen, c.keys[i]);
        if (i + 1 < c.keys.size()) {
            // An input made too early would be overwritten by the next key's answer and pass
            // unseen, so the case stops here.
            ASSERT_FALSE(input) << "key " << i;
        }
    }
    ExpectInput(input, c.input);
    EXPECT_EQ(selection.row, c.after.row);
    EXPECT_EQ(selection.column, c.after.column);
    // Tells whether the picked row was let go: the cases that end in a drop, an undo or an Escape
    // expect it empty again after m had set it.
    EXPECT_EQ(selection.picked, c.after.picked);
}

using Sel = term::TreeSelection;
// Paging moves view and selection together, each with its own stop. With three rows on a page,
// PageDown from 0 takes the selection to 3 but the top row just to 1. Where the tree fits, the
// selection still goes to the last row and a Scroll to 0 is made. PageUp from top row 2 with one
// row on a page would give 1, but the selected row 0 would then be out of view, so 0 is expected.
INSTANTIATE_TEST_SUITE_P(
    Keys, TreeKeys,
    testing::Values(
        TreeKeyCase{"DownMovesTheSelection", Sel{0, 0, {}}, {K(Key::Down)}, {}, Sel{1, 0, {}}},
        TreeKeyCase{"UpStopsAtTheFirstRow", Sel{0, 0, {}}, {K(Key::Up)}, {}, Sel{0, 0, {}}},
        TreeKeyCase{"DownStopsAtTheLastRow", Sel{3, 0, {}}, {K(Key::Down)}, {}, Sel{3, 0, {}}},
        TreeKeyCase{
            "LeftCollapsesAnOpenRow", Sel{0, 0, {}}, {K(Key::Left)}, Expected{Kind::Collapse, 0}, Sel{0, 0, {}}},
        TreeKeyCase{"RightExpandsAClosedRow", Sel{1, 0, {}}, {K(Key::Right)}, Expected{Kind::Expand, 1}, Sel{1, 0, {}}},
        TreeKeyCase{"LeftOnALeafGoesToItsParent", Sel{2, 0, {}}, {K(Key::Left)}, {}, Sel{0, 0, {}}},
        TreeKeyCase{"RightOnAnOpenRowGoesToItsFirstChild", Sel{0, 0, {}}, {K(Key::Right)}, {}, Sel{1, 0, {}}},
        TreeKeyCase{"RightOnALeafDoesNothing", Sel{3, 0, {}}, {K(Key::Right)}, {}, Sel{3, 0, {}}},
        TreeKeyCase{"EnterIsADoubleClickOnTheCell",
                    Sel{2, 1, {}},
                    {K(Key::Enter)},
                    Expected{Kind::DoubleClick, 2, 1},
                    Sel{2, 1, {}}},
        TreeKeyCase{"SpaceIsASingleClick", Sel{1, 0, {}}, {K(Key::Space)}, Expected{Kind::Click, 1, 0}, Sel{1, 0, {}}},
        TreeKeyCase{"TabThenEnterEditsTheSecondColumn",
                    Sel{0, 0, {}},
                    {K(Key::Tab), K(Key::Enter)},
                    Expected{Kind::DoubleClick, 0, 1},
                    Sel{0, 1, {}}},
        TreeKeyCase{"TabWrapsToTheFirstColumn", Sel{0, 1, {}}, {K(Key::Tab)}, {}, Sel{0, 0, {}}},
        TreeKeyCase{"QCloses", Sel{0, 0, {}}, {C('q')}, Expected{Kind::Close}, Sel{0, 0, {}}},
        TreeKeyCase{"UUndoes", Sel{2, 0, {}}, {C('u')}, Expected{Kind::Undo}, Sel{2, 0, {}}},
        TreeKeyCase{"CtrlZUndoes", Sel{2, 0, {}}, {K(Key::Undo)}, Expected{Kind::Undo}, Sel{2, 0, {}}},
        TreeKeyCase{"CtrlRRedoes", Sel{2, 0, {}}, {K(Key::Redo)}, Expected{Kind::Redo}, Sel{2, 0, {}}},
        TreeKeyCase{"AnUndoLetsGoOfAPickedRow", Sel{1, 0, {}}, {C('m'), C('u')}, Expected{Kind::Undo}, Sel{1, 0, {}}},
        TreeKeyCase{"EscapeCloses", Sel{0, 0, {}}, {K(Key::Escape)}, Expected{Kind::Close}, Sel{0, 0, {}}},
        TreeKeyCase{"PickThenEnterDropsOntoTheSelectedRow",
                    Sel{3, 0, {}},
                    {C('m'), K(Key::Up), K(Key::Up), K(Key::Enter)},
                    Expected{Kind::DragOnto, 3, 0, 1},
                    Sel{1, 0, {}}},
        TreeKeyCase{"PDropsToo",
                    Sel{1, 0, {}},
                    {C('m'), K(Key::Down), K(Key::Down), C('p')},
                    Expected{Kind::DragOnto, 1, 0, 3},
                    Sel{3, 0, {}}},
        TreeKeyCase{"TDropsAtTheTopLevelBeforeTheTopLevelRowTheSelectionIsUnder",
                    Sel{1, 0, {}},
                    {C('m'), K(Key::Down), C('t')},
                    Expected{Kind::DragTop, 1, 0, 2, 0, 0},
                    Sel{2, 0, {}}},
        TreeKeyCase{"TBeforeALaterTopLevelRowCountsTheTopLevelWithoutTheDraggedRow",
                    Sel{0, 0, {}},
                    {C('m'), K(Key::End), C('t')},
                    Expected{Kind::DragTop, 0, 0, 3, 0, 0},
                    Sel{3, 0, {}}},
        TreeKeyCase{"TOnItselfKeepsItsPlace",
                    Sel{3, 0, {}},
                    {C('m'), C('t')},
                    Expected{Kind::DragTop, 3, 0, 3, 0, 1},
                    Sel{3, 0, {}}},
        TreeKeyCase{"TBeforeAnEarlierTopLevelRow",
                    Sel{3, 0, {}},
                    {C('m'), K(Key::Up), C('t')},
                    Expected{Kind::DragTop, 3, 0, 2, 0, 0},
                    Sel{2, 0, {}}},
        TreeKeyCase{"PWithNothingPickedDoesNothing", Sel{1, 0, {}}, {C('p')}, {}, Sel{1, 0, {}}},
        TreeKeyCase{"EscapeLetsGoOfAPickedRow", Sel{1, 0, {}}, {C('m'), K(Key::Escape)}, {}, Sel{1, 0, {}}},
        TreeKeyCase{"MAgainLetsGo",
                    Sel{1, 0, {}},
                    {C('m'), C('m'), K(Key::Enter)},
                    Expected{Kind::DoubleClick, 1, 0},
                    Sel{1, 0, {}}},
        TreeKeyCase{"PageDownMovesTheViewAPageAndTheSelectionWithIt",
                    Sel{0, 0, {}},
                    {K(Key::PageDown)},
                    Expected{Kind::Scroll, 0, 0, 0, 2},
                    Sel{2, 0, {}},
                    0,
                    2},
        TreeKeyCase{"PageDownStopsWhereTheLastRowShowsOnTheLastLine",
                    Sel{0, 0, {}},
                    {K(Key::PageDown)},
                    Expected{Kind::Scroll, 0, 0, 0, 1},
                    Sel{3, 0, {}},
                    0,
                    3},
        TreeKeyCase{"PageDownInATreeThatFitsGoesToTheLastRow",
                    Sel{0, 0, {}},
                    {K(Key::PageDown)},
                    Expected{Kind::Scroll, 0, 0, 0, 0},
                    Sel{3, 0, {}}},
        TreeKeyCase{"PageUpStopsAtTheTop",
                    Sel{1, 0, {}},
                    {K(Key::PageUp)},
                    Expected{Kind::Scroll, 0, 0, 0, 0},
                    Sel{0, 0, {}},
                    1,
                    2},
        TreeKeyCase{"PageUpBringsASelectionOutOfViewIntoIt",
                    Sel{0, 0, {}},
                    {K(Key::PageUp)},
                    Expected{Kind::Scroll, 0, 0, 0, 0},
                    Sel{0, 0, {}},
                    2,
                    1},
        TreeKeyCase{"StarOpensTheWholeBranch", Sel{0, 0, {}}, {C('*')}, Expected{Kind::ExpandBranch, 0}, Sel{0, 0, {}}},
        TreeKeyCase{
            "MinusClosesTheWholeBranch", Sel{1, 0, {}}, {C('-')}, Expected{Kind::CollapseBranch, 1}, Sel{1, 0, {}}},
        TreeKeyCase{"StarOnALeafDoesNothing", Sel{2, 0, {}}, {C('*')}, {}, Sel{2, 0, {}}},
        TreeKeyCase{"MovingOutOfViewScrollsTheRowIn",
                    Sel{1, 0, {}},
                    {K(Key::Down)},
                    Expected{Kind::Scroll, 0, 0, 0, 1},
                    Sel{2, 0, {}},
                    0,
                    2},
        TreeKeyCase{"MovingAboveTheViewScrollsUp",
                    Sel{2, 0, {}},
                    {K(Key::Up)},
                    Expected{Kind::Scroll, 0, 0, 0, 1},
                    Sel{1, 0, {}},
                    2,
                    2}),
    [](const auto& param) { return param.param.name; });

TEST(TreeKeysOnFewerRows, KeepTheSelectionOnARowThatExists) {
    term::TreeScreen screen = SmallScreen();
    // Row 3, column 1, with row 3 picked as well: both indices point past the end once the list is
    // shorter.
    term::TreeSelection selection{3, 1, 3};
    // Leaves A and B. The list is a named local because the screen just points to it and is used
    // in the calls that follow.
    const term::RowList fewer(SmallRows().Rows(0, 2));  // a move or a collapse took rows away
    screen.rows = &fewer;
    // The selection is pulled back to the last row left, 1, and keeps its column; the click is
    // made there and not on the old row.
    ExpectInput(term::TreeKey(selection, screen, K(Key::Space)), Expected{Kind::Click, 1, 1});
    // The picked row is gone too. If it stayed picked, a later drop would name a row that is no
    // longer in the list.
    EXPECT_FALSE(selection.picked);
    const term::RowList none({});
    screen.rows = &none;
    // With no rows there is nothing to click, so Enter must give no input rather than one for row
    // 0.
    ExpectInput(term::TreeKey(selection, screen, K(Key::Enter)), std::nullopt);
    ExpectInput(term::TreeKey(selection, screen, C('q')), Expected{Kind::Close});
    // The host's undo and redo take no row.
    ExpectInput(term::TreeKey(selection, screen, C('u')), Expected{Kind::Undo});
    ExpectInput(term::TreeKey(selection, screen, K(Key::Redo)), Expected{Kind::Redo});
}

// ---- the mouse -------------------------------------------------------------------------------------

// Lines: 0 border, 1 headings, 2..5 rows 0..3, 6 empty, 7 border; cells from columns 1 and 20; the
// scroller in column 40.
kx::DrawnLayout SmallLayout() {
    kx::DrawnLayout layout;
    layout.rowOfLine = {-1, -1, 0, 1, 2, 3, -1, -1};
    // A cell reaches from its start to the next one: screen column 5 is in column 0, and 25 in
    // column 1.
    layout.cellStarts = {1, 20};
    // Column 40 also lies to the right of the second cell's start, so the scroller has to be told
    // by its own column.
    layout.scrollerColumn = 40;
    return layout;
}

// The time matters just for telling a double click from two clicks, so the other gestures leave it
// at 0.
term::MouseEvent At(term::MouseEvent::Kind kind, int line, int column, long millis = 0) {
    return {kind, line, column, millis};
}

struct Gesture {
    const char* name;
    std::vector<term::MouseEvent> events;  // only the last may make an input
    std::optional<Expected> input;
    int pageRows = 10;  // the small tree fits
};

void PrintTo(const Gesture& c, std::ostream* out) { *out << c.name; }

class MouseGestures : public testing::TestWithParam<Gesture> {};

TEST_P(MouseGestures, MakeTheInput) {
    const Gesture& g = GetParam();
    // Press and earlier click are remembered between events, so one object must see the whole
    // gesture; a new one for each case keeps a click from pairing with one of the case before.
    term::TreeMouse mouse;
    term::TreeSelection selection;
    const term::TreeScreen screen = SmallScreen(0, g.pageRows);
    std::optional<kx::Input> input;
    // Each answer replaces the one before it, so what gets compared is what the last event made.
    for (const term::MouseEvent& event : g.events) input = mouse.Event(selection, screen, SmallLayout(), event);
    ExpectInput(input, g.input);
}

using MK = term::MouseEvent::Kind;
// A click needs press and release in the same cell, not on the same spot: columns 5 and 6 are both
// in column 0. B dropped below the rows gets position 2, because A and E both stay at the top
// level before it. The wheel moves three rows, held to the last page: from 0 to 3 with one row on
// a page, but to 1 with three.
INSTANTIATE_TEST_SUITE_P(
    Mouse, MouseGestures,
    testing::Values(
        Gesture{"PressAndReleaseOnACellIsAClick",
                {At(MK::Press, 3, 5), At(MK::Release, 3, 6)},
                Expected{Kind::Click, 1, 0}},
        Gesture{"TheSecondColumn", {At(MK::Press, 4, 25), At(MK::Release, 4, 25)}, Expected{Kind::Click, 2, 1}},
        Gesture{
            "TwoQuickClicksAreADoubleClick",
            {At(MK::Press, 3, 5, 0), At(MK::Release, 3, 5, 10), At(MK::Press, 3, 5, 100), At(MK::Release, 3, 5, 150)},
            Expected{Kind::DoubleClick, 1, 0}},
        Gesture{
            "TwoSlowClicksAreTwoClicks",
            {At(MK::Press, 3, 5, 0), At(MK::Release, 3, 5, 10), At(MK::Press, 3, 5, 2000), At(MK::Release, 3, 5, 2010)},
            Expected{Kind::Click, 1, 0}},
        // The double click's limit, counted from release to release, and one past it.
        Gesture{"ClicksTheLimitApartAreADoubleClick",
                {At(MK::Press, 3, 5, 0), At(MK::Release, 3, 5, 10), At(MK::Press, 3, 5, 300),
                 At(MK::Release, 3, 5, 10 + term::kDoubleClickMillis)},
                Expected{Kind::DoubleClick, 1, 0}},
        Gesture{"ClicksOnePastTheLimitApartAreTwoClicks",
                {At(MK::Press, 3, 5, 0), At(MK::Release, 3, 5, 10), At(MK::Press, 3, 5, 300),
                 At(MK::Release, 3, 5, 11 + term::kDoubleClickMillis)},
                Expected{Kind::Click, 1, 0}},
        Gesture{
            "ClicksOnTwoCellsAreTwoClicks",
            {At(MK::Press, 3, 5, 0), At(MK::Release, 3, 5, 10), At(MK::Press, 3, 25, 100), At(MK::Release, 3, 25, 150)},
            Expected{Kind::Click, 1, 1}},
        Gesture{"ReleaseOnAnotherRowDropsOntoIt",
                {At(MK::Press, 2, 5), At(MK::Release, 4, 5)},
                Expected{Kind::DragOnto, 0, 0, 2}},
        Gesture{"ReleaseBelowTheRowsDropsAtTheTopLevelLast",
                {At(MK::Press, 3, 5), At(MK::Release, 6, 5)},
                Expected{Kind::DragTop, 1, 0, 0, 0, 2}},
        Gesture{"ReleaseOnTheHeadingsDoesNothing", {At(MK::Press, 3, 5), At(MK::Release, 1, 5)}, std::nullopt},
        Gesture{"ReleaseOnTheBorderDoesNothing", {At(MK::Press, 3, 5), At(MK::Release, 7, 5)}, std::nullopt},
        Gesture{"ReleaseWithoutAPressDoesNothing", {At(MK::Release, 3, 5)}, std::nullopt},
        Gesture{"PressBelowTheRowsDragsNothing", {At(MK::Press, 6, 5), At(MK::Release, 3, 5)}, std::nullopt},
        Gesture{"TheWheelMovesTheScroller", {At(MK::WheelDown, 3, 5)}, Expected{Kind::Scroll, 0, 0, 0, 3}, 1},
        Gesture{"TheWheelStopsAtTheTop", {At(MK::WheelUp, 3, 5)}, Expected{Kind::Scroll, 0, 0, 0, 0}},
        Gesture{"TheWheelStopsWhereTheLastRowShowsOnTheLastLine",
                {At(MK::WheelDown, 3, 5)},
                Expected{Kind::Scroll, 0, 0, 0, 1},
                3},
        Gesture{"TheWheelDoesNotScrollATreeThatFits", {At(MK::WheelDown, 3, 5)}, Expected{Kind::Scroll, 0, 0, 0, 0}},
        Gesture{"AClickOnTheScrollerPutsTheTopRowInProportion",
                {At(MK::Press, 6, 40)},
                Expected{Kind::Scroll, 0, 0, 0, 3},
                1},
        Gesture{
            "AClickOnTheScrollerStopsAtTheLastPage", {At(MK::Press, 6, 40)}, Expected{Kind::Scroll, 0, 0, 0, 2}, 2}),
    [](const auto& param) { return param.param.name; });

TEST(MouseSelection, TheWheelAndTheScrollerMoveTheViewOnly) {
    term::TreeMouse mouse;
    term::TreeSelection selection{1, 0, {}};
    // Scrolling to row 3 with one row on a page leaves the selected row 1 out of view. That is
    // allowed here, unlike with the keys, which keep the selection in view.
    EXPECT_TRUE(mouse.Event(selection, SmallScreen(0, 1), SmallLayout(), At(MK::WheelDown, 3, 5)));
    EXPECT_TRUE(mouse.Event(selection, SmallScreen(0, 1), SmallLayout(), At(MK::Press, 6, 40)));
    EXPECT_EQ(selection.row, 1);
}

TEST(MouseSelection, APressSelectsTheCell) {
    term::TreeMouse mouse;
    term::TreeSelection selection;
    // No input yet, as the press may begin a click or a drag and the release decides which. The
    // selection moves at once all the same.
    EXPECT_FALSE(mouse.Event(selection, SmallScreen(), SmallLayout(), At(MK::Press, 4, 25)));
    EXPECT_EQ(selection.row, 2);
    EXPECT_EQ(selection.column, 1);
}

// ---- the dialog's keys --------------------------------------------------------------------------------

struct DialogCase {
    const char* name;
    std::vector<KeyPress> keys;  // only the last makes inputs
    std::vector<Kind> kinds;
    std::string text{};  // of the Type input, when there is one
    // 0 is OK and 1 is Cancel.
    int button = 0;      // of the PressButton input, when there is one
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class DialogKeys : public testing::TestWithParam<DialogCase> {};

TEST_P(DialogKeys, MakeTheInputsInOrder) {
    const DialogCase& c = GetParam();
    // The focus starts in the field, with the cursor behind "Hip" and nothing selected, so typed
    // characters are added to the text.
    term::DialogState dialog{term::FieldEditor("Hip")};
    std::vector<kx::Input> inputs;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        // One key can make several inputs, and their order counts: Type comes before Enter or
        // PressButton, so the text is handed over before the dialog is answered.
        inputs = term::DialogKey(dialog, c.keys[i]);
        if (i + 1 < c.keys.size()) {
            ASSERT_TRUE(inputs.empty()) << "key " << i;
        }
    }
    // Must be an ASSERT: the loop below reads c.kinds at the same index and would run past its end
    // if there were more inputs than expected.
    ASSERT_EQ(inputs.size(), c.kinds.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(inputs[i].kind, c.kinds[i]) << i;
        if (inputs[i].kind == Kind::Type) {
            EXPECT_EQ(inputs[i].text, c.text);
        }
        if (inputs[i].kind == Kind::PressButton) {
            EXPECT_EQ(inputs[i].value, c.button);
        }
    }
}

// Tab goes round from the field to OK, Cancel and back to the field; BackTab goes the other way.
// Type is sent even when the text is still "Hip", and before Cancel too. Escape sends Dismiss
// alone, so an x typed before it is not handed over.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeys,
    testing::Values(
        DialogCase{
            "EnterCommitsTheEditedText", {K(Key::Backspace), C('p'), K(Key::Enter)}, {Kind::Type, Kind::Enter}, "Hip"},
        DialogCase{
            "TabThenEnterPressesOk", {C('s'), K(Key::Tab), K(Key::Enter)}, {Kind::Type, Kind::PressButton}, "Hips", 0},
        DialogCase{
            "TwoTabsReachCancel", {K(Key::Tab), K(Key::Tab), K(Key::Space)}, {Kind::Type, Kind::PressButton}, "Hip", 1},
        DialogCase{"RightGoesFromOkToCancel",
                   {K(Key::Tab), K(Key::Right), K(Key::Enter)},
                   {Kind::Type, Kind::PressButton},
                   "Hip",
                   1},
        DialogCase{"BackTabFromTheFieldReachesCancel",
                   {K(Key::BackTab), K(Key::Enter)},
                   {Kind::Type, Kind::PressButton},
                   "Hip",
                   1},
        DialogCase{"ThirdTabIsBackInTheField",
                   {K(Key::Tab), K(Key::Tab), K(Key::Tab), C('!'), K(Key::Enter)},
                   {Kind::Type, Kind::Enter},
                   "Hip!"},
        DialogCase{"TypingOnAButtonEditsNothing",
                   {K(Key::Tab), C('z'), K(Key::BackTab), K(Key::Enter)},
                   {Kind::Type, Kind::Enter},
                   "Hip"},
        DialogCase{"EscapeDismisses", {C('x'), K(Key::Escape)}, {Kind::Dismiss}},
        DialogCase{"EscapeOnAButtonDismissesToo", {K(Key::Tab), K(Key::Escape)}, {Kind::Dismiss}}),
    [](const auto& param) { return param.param.name; });

}  // namespace
