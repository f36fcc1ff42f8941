// Scripts: parsing up front, running as the toolkit's input through the tree window's pump and a
// dialog's nested pump, what `rows` and `print` write, and the errors of commands that cannot apply.
#include <string>
#include <vector>

#include "tests/standins/kxtools3/fake_tree.h"
#include "tests/standins/kxtools3/toolkit_test.h"

namespace kxtools3_test {
namespace {

// ---- parsing -----------------------------------------------------------------------------------

struct ParseErrorCase {
    const char* script;
    int line;
    const char* message;  // a part of the message
};

TEST(ScriptParse, ErrorsNameTheLineAndTheProblem) {
    const std::vector<ParseErrorCase> cases = {
        {"bogus", 1, "unknown command \"bogus\""},
        {"rows\n# a comment\n\nclick", 4, "missing argument; usage: click ROW [COLUMN]"},
        {"click 1 0 7", 1, "too many arguments"},
        {"print now", 1, "too many arguments; usage: print"},
        {"click x", 1, "bad row \"x\""},
        {"click -1", 1, "bad row \"-1\""},
        {"click 1 one", 1, "bad number \"one\""},
        {"double-click 1", 1, "missing argument; usage: double-click ROW COLUMN"},
        {"scroll 1.5", 1, "bad number \"1.5\""},
        {"scroll 99999999999", 1, "bad number"},
        {"resize 10", 1, "missing argument"},
        {"resize 10 -5", 1, "less than 0"},
        {"drag 1 over 2", 1, "usage: drag ROW onto ROW"},
        {"drag 1 onto", 1, "usage: drag"},
        {"drag 1 top x", 1, "bad number \"x\""},
        {"type \"unclosed", 1, "a text is not closed"},
        {"type unquoted", 1, "the text must be in quotes"},
        {"type \"a\\q\"", 1, "unknown escape \\q"},
        {"type \"a\"b", 1, "followed by a space"},
        {"press Maybe", 1, "usage: press OK | press Cancel"},
        {"caption", 1, "missing argument; usage: caption \"TEXT\""},
        {"caption Opened", 1, "the text must be in quotes"},
        {"caption \"a\" \"b\"", 1, "too many arguments"},
        {"enter\nclick \"Hip\" \"x\"", 2, "expected a number"},
        {"\"rows\"", 1, "unknown command"},
    };
    for (const ParseErrorCase& c : cases) {
        const kx::ScriptParse parsed = kx::ParseScript(c.script, "t.script");
        // Fatal, unlike the checks after it, because they read through the error.
        ASSERT_TRUE(parsed.error) << c.script;
        // One bad line withholds the whole script, even where the lines before it are good, so
        // nothing of it can run.
        EXPECT_EQ(parsed.script, nullptr);
        EXPECT_EQ(parsed.error->file, "t.script");
        EXPECT_EQ(parsed.error->line, c.line) << c.script;
        EXPECT_NE(parsed.error->message.find(c.message), std::string::npos)
            << c.script << "\n  said: " << parsed.error->message << "\n  want: " << c.message;
    }
}

TEST(ScriptParse, AcceptsEveryCommandCommentsAndWindowsLineEnds) {
    const char* script =
        "# every command\r\n"
        "rows\r\nprint\nclick 0\nclick \"A\" 1   # trailing comment\ndouble-click 1 1\nexpand 0\ncollapse \"A\"\n"
        "drag 1 onto 0\ndrag \"B\" top\ndrag 1 top 3\nscroll 4\nresize 200 100\ntype \"a # \\\"b\\\" \\\\\"\n"
        "press OK\npress Cancel\nenter\ndismiss\ncaption \"Done: \\\"A\\\" moved\"\nclose\n";
    const kx::ScriptParse parsed = kx::ParseScript(script, "all");
    EXPECT_FALSE(parsed.error) << parsed.error->line << ": " << parsed.error->message;
}

// ---- running -----------------------------------------------------------------------------------

// A dialog as the plug-in builds one: a button group and a text field in one pane whose event
// function closes the window; the item event opens it and pumps it.
struct Dialog {
    WObjHandle window = nullptr;
    ICompHandle buttons = nullptr;
    ICompHandle field = nullptr;
    std::string outcome = "none";  // what the event function saw; "none" if it saw nothing
};

// Each Dialog lives on the stack of AskFor and is gone when the pump returns, so its outcome is
// copied here. RunScript clears the list before each run.
std::vector<std::string> g_outcomes;

std::int32_t HOST_CALL DialogEvent(void* data, ICompHandle comp, void*, const std::int32_t* value) {
    Dialog& dialog = *static_cast<Dialog*>(data);
    // One function serves both components, told apart by handle: button 0 is OK, another button is
    // Cancel, and anything not from the button group counts as enter.
    const std::string how = comp == dialog.buttons ? (*value == 0 ? "OK" : "Cancel") : "enter";
    dialog.outcome = how + " " + ICompText(dialog.field);
    WObjClose(dialog.window);
    return 1;
}

// Called from the tree pane's item event, so it runs inside the tree window's own WManGetInput and
// returns only when the dialog has closed. The node's name fills the field but is never changed,
// so the typed text shows up in the outcome alone.
void AskFor(FakeNode& node) {
    Dialog dialog;
    dialog.window = WObjCreate(&dialog);
    WObjSetTitle(dialog.window, "Rename Ostrod");
    WObjSetSize(dialog.window, 394, 76);
    WPaneHandle pane = WPaneCreateComp();
    WPaneSetWindow(pane, dialog.window);
    WPaneAutoPosition(pane, 0, 0, 0, 0);
    // Hands DialogEvent its Dialog. The pointer is to this stack frame, so the window must be
    // destroyed before the function returns.
    WPaneDataSet(pane, &dialog);
    WPaneCompSetEventFunc(pane, DialogEvent);
    dialog.buttons = WPaneCompAdd(pane, kCompButtonGroup);
    ICompDLGSetButtons(dialog.buttons, 2);
    ICompDLGSetItemLabel(dialog.buttons, 0, "OK");
    ICompDLGSetItemLabel(dialog.buttons, 1, "Cancel");
    dialog.field = WPaneCompAdd(pane, kCompTextField);
    ICompSetLabel(dialog.field, "Name:");
    ICompSetText(dialog.field, node.name.c_str());
    WObjOpen(dialog.window);
    // The nested pump: script commands that follow the double-click are taken here until the
    // window is closed, by DialogEvent or by a dismissal that never calls it.
    while (WManGetInput(dialog.window, 1) != -1) {}
    WObjDestroy(dialog.window);
    g_outcomes.push_back(dialog.outcome);
}

std::int32_t HOST_CALL AskOnDoubleClick(void*, void* item, std::int32_t, const std::int32_t* event) {
    if (event[kItemEventClicks] >= 2) AskFor(*static_cast<FakeNode*>(item));
    return 0;
}

// Same as kFakeCallbacks except for the item event, which asks instead of recording. SetOpen still
// writes to the nodes, so expand and collapse change the tree itself.
const TreePaneCallbacks kAskingCallbacks = {
    FakeTree::Text, FakeTree::IsOpen, FakeTree::ChildCount, FakeTree::ChildAt, nullptr,
    FakeTree::Move, nullptr,          FakeTree::SetOpen,    AskOnDoubleClick,  {}};

struct RunResult {
    std::string out;
    std::optional<problems::LocatedProblem> error;
    // Commands never taken from the script. One that fails counts as taken.
    int left = 0;
    std::vector<std::string> outcomes;
    // Returns of the tree window's pump other than -1; those of a dialog's pump are not counted.
    int pumps = 0;
};

class ScriptRun : public ToolkitTest {
protected:
    // Runs the script against the small tree's window until the window closes.
    RunResult RunScript(const std::string& text) {
        RunResult run;
        g_outcomes.clear();
        const kx::ScriptParse parsed = kx::ParseScript(text, "t.script");
        EXPECT_FALSE(parsed.error) << text;
        // A fatal assertion needs a function returning void, so a failed parse is reported above
        // and left by hand.
        if (parsed.error) return run;
        kx::ScriptInput input(parsed.script, [&](std::string_view out) { run.out += out; });
        kx::SetInputSource(&input);
        const TreeWindowParts parts = BuildTreeWindow(small->tree, &kAskingCallbacks);
        WObjOpen(parts.window);
        while (WManGetInput(parts.window, 1) != -1) ++run.pumps;
        // Closing does not remove a window from the list, destroying does, so the tree window
        // itself is the one still expected here.
        EXPECT_EQ(kx::Windows().size(), 1u) << "a dialog outlived the pump";
        WObjDestroy(parts.window);
        // The input is a local of this function, so the toolkit must let go of it before it goes
        // out of scope.
        kx::SetInputSource(nullptr);
        run.error = input.Error();
        run.left = input.CommandsLeft();
        run.outcomes = g_outcomes;
        return run;
    }

    // Optional so that a test can build a fresh tree in place with emplace(); SmallTree can be
    // neither copied nor assigned.
    std::optional<SmallTree> small{std::in_place};
};

struct RunCase {
    const char* name;
    const char* script;
    std::vector<std::string> outcomes;
    int errorLine;  // 0: none
    const char* error;
    int left;
};

TEST_F(ScriptRun, DialogsRunInTheirOwnPumpAndWrongWindowsAreErrors) {
    const std::vector<RunCase> cases = {
        {"press OK", "double-click \"B\" 0\ntype \"Bee\"\npress OK\nclose", {"OK Bee"}, 0, "", 0},
        {"press Cancel", "double-click 0 1\ntype \"x\"\npress Cancel", {"Cancel x"}, 0, "", 0},
        {"enter commits", "double-click 0 0\ntype \"x\"\nenter", {"enter x"}, 0, "", 0},
        {"dismiss reports nothing", "double-click 0 0\ntype \"x\"\ndismiss\nclick 1", {"none"}, 0, "", 0},
        {"the script's end dismisses", "double-click 0 0\ntype \"x\"", {"none"}, 0, "", 0},
        {"a tree command with a dialog open", "double-click 0 0\nclick 1\nrows", {"none"}, 2, "a dialog is open", 1},
        {"close with a dialog open", "double-click 0 0\n\nclose", {"none"}, 3, "a dialog is open", 0},
        {"a dialog command with none open", "rows\ntype \"x\"", {}, 2, "no dialog is open", 0},
        {"press with none open", "press OK", {}, 1, "no dialog is open", 0},
        {"no such row", "click 9", {}, 1, "no row 9: the pane shows 4 rows", 0},
        {"no row of that name", "click \"C\"", {}, 1, "no row named \"C\"", 0},
        {"no such column", "click 0 2", {}, 1, "no column 2: the pane has 2 columns", 0},
        {"expand a row without children", "expand \"D\"", {}, 1, "row 2 has no children", 0},
        {"a named row found after expanding", "expand \"B\"\nclick \"C\"", {}, 0, "", 0},
        {"close leaves the rest", "close\nrows\nrows", {}, 0, "", 2},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        kx::Reset();
        // Expanding B writes to the node itself, so without a new tree the next case would start
        // with five rows.
        small.emplace();
        const RunResult run = RunScript(c.script);
        EXPECT_EQ(run.outcomes, c.outcomes);
        EXPECT_EQ(run.left, c.left);
        if (c.errorLine == 0) {
            // The message is read only when the check fails, so a run without an error never looks
            // into the empty optional.
            EXPECT_FALSE(run.error) << run.error->message;
            continue;
        }
        ASSERT_TRUE(run.error);
        EXPECT_EQ(run.error->file, "t.script");
        EXPECT_EQ(run.error->line, c.errorLine);
        EXPECT_EQ(run.error->message, c.error);
    }
}

TEST_F(ScriptRun, RowsWritesEveryVisibleRowEscapedThenAnEmptyLine) {
    // Tab separates the fields and a newline ends the row, so both are escaped in the texts, and
    // the backslash too, to keep the escapes unambiguous. The fields are depth, open flag, name
    // and weight; the flag is written as 1 although IsOpen answers 7.
    small->a.name = "A\tx";
    small->a.weight = "back\\slash";
    small->b.name = "new\nline";
    const RunResult run = RunScript("rows\ncollapse 0\nrows");
    EXPECT_EQ(run.out,
              "0\t1\tA\\tx\tback\\\\slash\n"
              "1\t0\tnew\\nline\tb\n"
              "1\t0\tD\t--\n"
              "0\t0\tE\te\n"
              "\n"
              "0\t0\tA\\tx\tback\\\\slash\n"
              "0\t0\tE\te\n"
              "\n");
}

TEST_F(ScriptRun, RowsDuringADialogShowsTheTree) {
    // Unlike click, rows is no error while a dialog is open. Nothing is typed, so OK reports the
    // name the field was filled with, E from row 3.
    const RunResult run = RunScript("double-click 3 0\nrows\npress OK");
    EXPECT_EQ(run.out, "0\t1\tA\ta\n1\t0\tB\tb\n1\t0\tD\t--\n0\t0\tE\te\n\n");
    EXPECT_EQ(run.outcomes, std::vector<std::string>{"OK E"});
}

// A caption is written where it stands, between what rows and print write, whatever window asks.
TEST_F(ScriptRun, CaptionWritesItsLineInOrder) {
    // After the collapse only A and E are shown, so the double-click on row 1 asks about E. Unlike
    // rows, a caption has no empty line after it.
    const RunResult run = RunScript(
        "caption \"Before: \\\"A\\\" open\"\ncollapse 0\ncaption \"After\"\nrows\n"
        "double-click 1 0\ncaption \"In the dialog\"\npress OK");
    EXPECT_EQ(run.out, "Before: \"A\" open\nAfter\n0\t0\tA\ta\n0\t0\tE\te\n\nIn the dialog\n");
    EXPECT_EQ(run.outcomes, std::vector<std::string>{"OK E"});
}

TEST_F(ScriptRun, ACommandThatCannotApplyClosesEveryWindowFromThenOn) {
    const RunResult run = RunScript("click 9\nclose");
    // The failing click already ends the very first call of the pump, so not one pass is counted,
    // and the close behind it is the one command left.
    EXPECT_EQ(run.pumps, 0);
    EXPECT_EQ(run.left, 1);
}

// ---- drawing -------------------------------------------------------------------------------------

bool HasTrailingSpace(const std::string& text) { return text.find(" \n") != std::string::npos; }

// Scrolled past the last row that is any use, the thumb is at the scroller's bottom. The names need
// less than their share: the weight maps' column has the rest, and its heading shows whole.
TEST_F(ScriptRun, PrintDrawsTheTreeWindowFromItsTopRow) {
    // The size is the smallest the window allows and comes out as 23 characters by 10 lines.
    // Scrolling by 1 puts B on top and A out of sight, yet double-click 0 0 still reaches A: rows
    // are counted from the start of the tree, not from the top of the pane. The second print draws
    // only the dialog.
    const RunResult run = RunScript("resize 188 160\nscroll 1\nprint\ndouble-click 0 0\nprint\nenter");
    // The closed B has an arrow at the end of its branch line, the childless D a plain one with
    // the corner of a last child, and E at the top level has no branch at all.
    const std::string tree =
        "+- Ostrod Tree -------+\n"
        "|Ostrods Weight Map |:|\n"
        "|\u251c\u2500\u25b8 B   b          |:|\n"
        "|\u2514\u2500\u2500 D   --         |:|\n"
        "|  E     e          |:|\n"
        "|                   |:|\n"
        "|                   |:|\n"
        "|                   |:|\n"
        "|                   |#|\n"
        "+---------------------+\n"
        "\n";
    const std::string dialog =
        "+- Rename Ostrod -------------------------------+\n"
        "|Name: [A]                                      |\n"
        "|                              [ OK ] [ Cancel ]|\n"
        "+-----------------------------------------------+\n"
        "\n";
    EXPECT_EQ(run.out, tree + dialog);
    EXPECT_FALSE(HasTrailingSpace(run.out));
}

}  // namespace
}  // namespace kxtools3_test
