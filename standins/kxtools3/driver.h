// The stand-in toolkit's driver interface: what the host program and the tests use to feed it
// input, inject failures and look inside. Exported from libkxtools3.so / kxtools3.dll beside the
// 55 C functions. No exception ever crosses this interface (the DLL and the program each carry
// their own C++ runtime): problems come back as values, problems::LocatedProblem.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/problems/located_problem.h"
#include "plugin/abi/kxtools3.h"

#if defined(_WIN32) && defined(KXTOOLS3_BUILD)
#define KX_DRIVER __declspec(dllexport)
#elif defined(_WIN32)
#define KX_DRIVER __declspec(dllimport)
#elif defined(KXTOOLS3_BUILD)
#define KX_DRIVER __attribute__((visibility("default")))
#else
#define KX_DRIVER
#endif

namespace kx {

// ---- failures and checkpoints ---------------------------------------------------------------

// Failable operations: every StdAlloc, WObjCreate, WPaneCreateTree, WPaneCreateComp and
// WPaneCompAdd. With k > 0 the k-th of them from now raises a failure (once); 0 turns it off.
KX_DRIVER void SetFailAt(long k);
// The same for each of count operation numbers at once: every one of them raises (once), so that
// one construction can fail at several chosen places. Numbers of 0 or less are ignored.
KX_DRIVER void SetFailAtEach(const long* ks, int count);
// Failable operations counted since the last SetFailAt or Reset.
KX_DRIVER long FailableCount();
// Whether the injected failure has been raised.
KX_DRIVER bool FailureRaised();
// What CkptPropogate answers: false (0, the default) drops the frame, true keeps it for a retry.
KX_DRIVER void SetRetry(bool retry);

// ---- what is alive ---------------------------------------------------------------------------

struct LiveBlock {
    const void* block;
    std::int32_t size;
};
KX_DRIVER std::vector<LiveBlock> LiveBlocks();
// Every window that exists, in creation order.
KX_DRIVER std::vector<WObjHandle> Windows();
// Checkpoint frames still open.
KX_DRIVER int OpenCheckpoints();
// Forgets all state, settings included. For tests, between cases; frees what is still alive.
KX_DRIVER void Reset();

// ---- input ------------------------------------------------------------------------------------

// One user input for one window. Rows are indices into the tree pane's visible rows in display
// order, as last read.
struct Input {
    enum class Kind {
        Click,           // row, column: item event with click count 1
        DoubleClick,     // row, column: item event with click count 2
        Expand,          // row
        Collapse,        // row
        ExpandBranch,    // row: it and every row below it, shown or not, are expanded
        CollapseBranch,  // row: it and every row below it are collapsed
        Reveal,          // value: the rows above the row at that index of EveryTreeRow are expanded
        DragOnto,        // row onto target
        DragTop,         // row to the top level at position
        Scroll,          // value
        Resize,          // width, height (the toolkit clamps)
        Type,            // text: replaces the dialog's field text
        PressButton,     // button index (0 "OK", 1 "Cancel")
        Enter,           // commits the dialog's text field
        Dismiss,         // closes the dialog by the window's own means
        Close,           // closes the window
        // The host's own commands, which come through the window's input as a host's menu would:
        // the program running the toolkit takes them out and answers them; the pump does nothing
        // with them.
        Undo,  // takes back the last change that reached the mesh
        Redo,  // makes the last change taken back again
    };
    Kind kind = Kind::Close;
    int row = 0;
    int column = 0;
    int target = 0;    // DragOnto: the row dropped onto
    int position = 0;  // DragTop: the list position
    int value = 0;     // Scroll: value; PressButton: index
    int width = 0;
    int height = 0;
    std::string text{};

    // Each kind with the fields it reads.
    static Input Click(int row, int column = 0) { return {.kind = Kind::Click, .row = row, .column = column}; }
    static Input DoubleClick(int row, int column) { return {.kind = Kind::DoubleClick, .row = row, .column = column}; }
    static Input Expand(int row) { return {.kind = Kind::Expand, .row = row}; }
    static Input Collapse(int row) { return {.kind = Kind::Collapse, .row = row}; }
    static Input ExpandBranch(int row) { return {.kind = Kind::ExpandBranch, .row = row}; }
    static Input CollapseBranch(int row) { return {.kind = Kind::CollapseBranch, .row = row}; }
    static Input Reveal(int everyRow) { return {.kind = Kind::Reveal, .value = everyRow}; }
    static Input DragOnto(int row, int target) { return {.kind = Kind::DragOnto, .row = row, .target = target}; }
    static Input DragTop(int row, int position = 0) {
        return {.kind = Kind::DragTop, .row = row, .position = position};
    }
    static Input Scroll(int value) { return {.kind = Kind::Scroll, .value = value}; }
    static Input Resize(int width, int height) { return {.kind = Kind::Resize, .width = width, .height = height}; }
    static Input Type(std::string text) { return {.kind = Kind::Type, .text = std::move(text)}; }
    static Input PressButton(int button) { return {.kind = Kind::PressButton, .value = button}; }
    static Input Enter() { return {.kind = Kind::Enter}; }
    static Input Dismiss() { return {.kind = Kind::Dismiss}; }
    static Input Close() { return {.kind = Kind::Close}; }
    static Input Undo() { return {.kind = Kind::Undo}; }
    static Input Redo() { return {.kind = Kind::Redo}; }
};

// Where WManGetInput takes its input from. Next is asked for the next input for that window;
// nullopt means "no more input": the toolkit then closes the window (a dialog by its own means).
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual std::optional<Input> Next(WObjHandle window) = 0;
};
// Not owned; null closes every window at its first pump.
KX_DRIVER void SetInputSource(InputSource* source);

// ---- the script language ------------------------------------------------------------------------

class Script;  // a parsed script

// Parses the whole script up front: syntax errors come back before anything runs. A UTF-8
// byte-order mark at the start is no part of the first line; lines end at "\n", "\r\n" or "\r".
struct ScriptParse {
    std::shared_ptr<const Script> script;  // null when error is set
    std::optional<problems::LocatedProblem> error;
};
// The script keeps the text, which it runs from.
KX_DRIVER ScriptParse ParseScript(std::string text, const std::string& file);

// Runs a parsed script as the toolkit's input: `rows` and `print` write through `out`; every
// other command becomes one Input. A command that cannot apply (no such row, no dialog open)
// records an error, and from then on every window is closed.
class KX_DRIVER ScriptInput : public InputSource {
public:
    ScriptInput(std::shared_ptr<const Script> script, std::function<void(std::string_view)> out);
    ~ScriptInput() override;
    std::optional<Input> Next(WObjHandle window) override;
    const std::optional<problems::LocatedProblem>& Error() const;
    // Commands not reached when the input ended (the command opened no window, say).
    int CommandsLeft() const;
    // The script's file name, and the line of the command that made the last input (0 before
    // the first), for messages about what that input did.
    const std::string& File() const;
    int LastLine() const;
    // Those commands as a warning placed at the first of them; nullopt when none is left.
    std::optional<problems::LocatedProblem> LeftOver() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// ---- looking inside -----------------------------------------------------------------------------

enum class PaneKind { Tree, Components };

// One visible row of a tree pane as the pane last read it through the item callbacks.
struct TreeRow {
    void* item = nullptr;
    int depth = 0;       // 0: the top level
    int open = 0;        // what itemIsOpen answered, as 0 or 1
    int childCount = 0;  // what itemChildCount answered
    std::string text0;   // column 0
    std::string text1;   // column 1
};

struct WindowInfo {
    std::string title;
    int width = 0;
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    TagType configTag = 0;
    bool open = false;
    void* userData = nullptr;
    WResizeProc resizeProc = nullptr;
    std::vector<WPaneHandle> panes;  // attached, in attaching order
};

struct ColumnInfo {
    std::string title;
    int a = 0;  // the third and fourth arguments of TreePaneColumnSet
    int b = 0;
    int width = 0;  // as set: negative is a share
};

struct PaneInfo {
    PaneKind kind = PaneKind::Components;
    WObjHandle window = nullptr;  // null while not attached
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool autoPosition = false;
    int autoLeft = 0;
    int autoTop = 0;
    int autoRight = 0;
    int autoBottom = 0;
    void* data = nullptr;
    ICompEventFn eventFunc = nullptr;
    std::vector<ICompHandle> components;  // in adding order
    // Tree panes only.
    const TreePaneCallbacks* callbacks = nullptr;
    int columnCount = 0;
    std::vector<ColumnInfo> columns;
    int selectType = 0;
    ICompHandle scroller = nullptr;
    int topRow = 0;
};

struct CompInfo {
    int kind = 0;
    WPaneHandle pane = nullptr;
    void* userData = nullptr;
    CompBox box{};
    int track = 0;
    int orientation = 0;
    ICompEventFn eventFunc = nullptr;
    int regionWidth = 0;
    int regionHeight = 0;
    int buttons = 0;
    std::vector<std::string> itemLabels;  // one per button, "" where unset
    std::vector<int> itemModes;
    std::string label;
    std::string text;
    int value = 0;  // the scroller's position
};

// Nullopt for a handle that is not (or no longer) alive.
KX_DRIVER std::optional<WindowInfo> InspectWindow(WObjHandle window);
KX_DRIVER std::optional<PaneInfo> InspectPane(WPaneHandle pane);
KX_DRIVER std::optional<CompInfo> InspectComp(ICompHandle comp);
// The tree pane's visible rows as it last read them, all of them; empty for another pane.
KX_DRIVER std::vector<TreeRow> TreeRows(WPaneHandle pane);
// Every row of the pane's tree, those under closed rows too, in the order they would show if
// every row were open: read now through the item callbacks, the pane's own rows left as they are.
KX_DRIVER std::vector<TreeRow> EveryTreeRow(WPaneHandle pane);

// The rows of a tree pane as it keeps them between its reads (it reads its whole tree, those under
// closed rows too, at TreePaneUpdate and after an input that can change it, and counts the rows
// shown as they open and close). These call no item callback and cost the depth of the rows they
// are asked about, not the number of rows: what a front end that draws a screen of them uses. A
// row is a place among the visible rows, from 0 in display order; a place in EveryTreeRow's order
// is a row's place among every row. Each answers -1 (or nothing) for a place that has no row, or
// for a pane that is no tree pane.
KX_DRIVER int ShownRowCount(WPaneHandle pane);
// At most `count` visible rows from `first` on.
KX_DRIVER std::vector<TreeRow> ShownRows(WPaneHandle pane, int first, int count);
// The visible row the row hangs from; -1 for a top-level row.
KX_DRIVER int ShownParent(WPaneHandle pane, int row);
// How many top-level rows come before the top-level row that the row is or lies under.
KX_DRIVER int TopLevelPlace(WPaneHandle pane, int row);
// The visible row of the item; -1 when it is under a closed row, or no row has it.
KX_DRIVER int ShownRowOfItem(WPaneHandle pane, const void* item);
// The row's place among every row, and back; -1 for a row under a closed row.
KX_DRIVER int EveryRowOfShown(WPaneHandle pane, int row);
KX_DRIVER int ShownRowOfEvery(WPaneHandle pane, int every);
// The first row after `every` among every row, going round to it, whose column-0 text holds `text`
// (letters in either case); -1 when none does.
KX_DRIVER int FindEveryRow(WPaneHandle pane, int every, const std::string& text);
// Whether the visible row lies below the visible row `above`, at any depth.
KX_DRIVER bool ShownRowUnder(WPaneHandle pane, int row, int above);
// The visible row of the next child of the row's parent (of the next top-level row for a top-level
// row); -1 for the last of its list.
KX_DRIVER int NextSiblingRow(WPaneHandle pane, int row);
// The column-0 texts on the way down to the visible row, its own last.
KX_DRIVER std::vector<std::string> ShownRowPath(WPaneHandle pane, int row);
// How many visible rows have exactly this column-0 text.
KX_DRIVER int ShownRowsNamed(WPaneHandle pane, const std::string& text);
// The window's tree pane, null for a window without one (a dialog) or one that is gone.
KX_DRIVER WPaneHandle TreePaneOf(WObjHandle window);
// Whether the window holds a tree pane (the tree window) rather than being a dialog.
KX_DRIVER bool IsTreeWindow(WObjHandle window);
// The pixel width of each of the tree pane's columns, negative widths shared out.
KX_DRIVER std::vector<int> ColumnWidths(WPaneHandle pane);

// The scale of the text drawing, in toolkit units: a character is this wide and a line this high.
// A front end that maps screen cells to a window's size uses the same scale.
constexpr int kDrawUnitsPerColumn = 8;
constexpr int kDrawUnitsPerLine = 16;

// A window drawn as text, as `print` shows it (a dialog with its field and buttons). The text is
// UTF-8, each character in the cells a terminal gives it (East Asian wide characters two,
// combining marks none): the tree's guide lines and fold markers are drawn with box-drawing and
// triangle characters, a row's text cut to fit keeps its start and its end around "…", and other
// texts cut to fit end in it.
KX_DRIVER std::string Draw(WObjHandle window);
// Whether Draw draws for a terminal that takes only ASCII (its locale is not UTF-8): every byte of
// a text beyond ASCII as its escape (\xHH), the guide lines, fold markers and cut marks as ASCII
// characters. Off by default and after Reset.
KX_DRIVER void SetAsciiDrawing(bool ascii);
// The ASCII character such a drawing shows a character of the drawing's own with ('|' for "│",
// '~' for "…"), 0 for a character that is none of them.
KX_DRIVER char AsciiOfDrawing(char32_t character);
// Where Draw(window) put what, so that a front end can map the screen back to rows and cells.
// Lines and columns are those of the drawing in cells, borders included (its first line is line 0).
struct DrawnButton {
    int index = 0;  // the button's index in its group (0 "OK", 1 "Cancel")
    int line = -1;
    int from = 0;  // the first column of its "[ label ]"
    int to = 0;    // one past its last column
};
struct DrawnLayout {
    std::vector<int> rowOfLine;        // one per line: the tree row that line shows, -1 for none
    std::vector<int> cellStarts;       // tree window: the column where each tree column's cells begin
    int scrollerColumn = -1;           // tree window: the scroller's column, -1 without one
    int fieldLine = -1;                // dialog: the text field's line, -1 without one
    int fieldColumn = -1;              // dialog: the column where the field's text begins
    std::vector<DrawnButton> buttons;  // dialog: every button the drawing shows, in index order
};
KX_DRIVER DrawnLayout DrawLayout(WObjHandle window);
// A line naming a window for messages: its title and size.
KX_DRIVER std::string Describe(WObjHandle window);

}  // namespace kx
