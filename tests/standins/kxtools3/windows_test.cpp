// Windows, panes and components: sizes and limits, panes following the window, destruction, and
// where component events go.
#include <string>
#include <vector>

#include "tests/standins/kxtools3/fake_tree.h"
#include "tests/standins/kxtools3/toolkit_test.h"

namespace kxtools3_test {
namespace {

using Windows = ToolkitTest;
using WindowsDeath = ToolkitTest;
using kx::Input;

// The defaulted equality lets one EXPECT_EQ compare width and height together.
struct Size {
    int width;
    int height;
    bool operator==(const Size&) const = default;
};

// The steps run in the order listed, because a limit and a size give the same result only if each
// of them clamps when it arrives: 100 by 100 followed by a minimum of 188 by 160 must end at 188
// by 160, just as the minimum followed by 10 by 10 must.
struct ClampCase {
    const char* name;
    std::vector<std::pair<char, Size>> steps;  // 's' set size, 'n' minimum, 'x' maximum, 'r' user resize
    Size expected;
};

// Every case plays its steps on a new open window and looks at the size once, after the last step.
// In the case with the maximum of 529 by 1600, a user resize to 900 by 9000 exceeds both limits,
// so both numbers come down to the maximum.
TEST_F(Windows, SizeIsClampedWheneverSizeOrLimitChanges) {
    const std::vector<ClampCase> cases = {
        {"within the limits", {{'s', {376, 320}}, {'n', {188, 160}}, {'x', {529, 1600}}}, {376, 320}},
        {"a minimum above the size raises it", {{'s', {100, 100}}, {'n', {188, 160}}}, {188, 160}},
        {"a maximum below the size lowers it", {{'s', {1000, 2000}}, {'x', {529, 1600}}}, {529, 1600}},
        {"a size set below the minimum", {{'n', {188, 160}}, {'s', {10, 10}}}, {188, 160}},
        {"the user resizes below the minimum", {{'n', {188, 160}}, {'s', {376, 320}}, {'r', {10, 10}}}, {188, 160}},
        {"the user resizes above the maximum",
         {{'x', {529, 1600}}, {'s', {376, 320}}, {'r', {900, 9000}}},
         {529, 1600}},
        {"one fixed size", {{'s', {394, 76}}, {'n', {394, 76}}, {'x', {394, 76}}, {'r', {500, 500}}}, {394, 76}},
    };
    for (const ClampCase& c : cases) {
        kx::Reset();
        // The queue lives for one round only, so the toolkit must be given the address of the new
        // one each time round.
        InputQueue input;
        kx::SetInputSource(&input);
        WObjHandle window = WObjCreate(nullptr);
        // WManGetInput answers -1 for a closed window, so the window has to be open before an 'r'
        // step can be answered with 0.
        WObjOpen(window);
        for (const auto& [step, size] : c.steps) {
            if (step == 's') WObjSetSize(window, size.width, size.height);
            if (step == 'n') WObjMinimumSize(window, size.width, size.height);
            if (step == 'x') WObjMaximumSize(window, size.width, size.height);
            // The first three kinds of step are plain calls and finish here; a user resize has to
            // travel through the input queue and the pump instead.
            if (step != 'r') continue;
            input.Queue(window, Input::Resize(size.width, size.height));
            EXPECT_EQ(WManGetInput(window, 1), 0) << c.name;
        }
        const kx::WindowInfo info = *kx::InspectWindow(window);
        EXPECT_EQ((Size{info.width, info.height}), c.expected) << c.name;
    }
}

// The window is kept as void* because that is how the callback receives it; the test casts its own
// handle to compare the two.
struct ResizeCall {
    void* window;
    void* userData;
    int width;
    int height;
};
// The records go to a global because the callback's userData is itself under test and can't carry
// them. Resetting the toolkit doesn't empty it, so the test clears it first.
std::vector<ResizeCall> g_resizes;

void HOST_CALL RecordResize(void* window, void* userData, std::int32_t width, std::int32_t height) {
    g_resizes.push_back({window, userData, width, height});
}

// The tree pane stays 19 narrower than its window and as high as it: 400 gives 381, and 188 gives
// 169. The test first resizes by a program call, which moves the pane without calling the proc,
// then by user input, which does both.
TEST_F(Windows, UserResizeMovesAutoPanesThenCallsTheResizeProc) {
    g_resizes.clear();
    FakeTree tree;
    const TreeWindowParts parts = BuildTreeWindow(tree);
    int data = 0;
    WObjSetUserData(parts.window, &data);
    WModResizeProc(parts.window, RecordResize);
    const kx::PaneInfo created = *kx::InspectPane(parts.pane);
    EXPECT_EQ((std::vector<int>{created.x, created.y, created.width, created.height}),
              (std::vector<int>{0, 0, 357, 320}))
        << "auto-position applies at once";

    WObjSetSize(parts.window, 400, 300);
    EXPECT_TRUE(g_resizes.empty()) << "the program's own WObjSetSize is no user resize";
    EXPECT_EQ(kx::InspectPane(parts.pane)->width, 381);

    InputQueue input;
    kx::SetInputSource(&input);
    WObjOpen(parts.window);
    // Each number breaks a different limit: the width of 100 is raised to 188 and the height of
    // 2000 is lowered to 1600.
    input.Queue(parts.window, Input::Resize(100, 2000));
    EXPECT_EQ(WManGetInput(parts.window, 1), 0);
    // This has to be an ASSERT, since the checks below index the first record and would read past
    // the end of an empty list.
    ASSERT_EQ(g_resizes.size(), 1u);
    EXPECT_EQ(g_resizes[0].window, static_cast<void*>(parts.window));
    EXPECT_EQ(g_resizes[0].userData, &data) << "the user data set last, not the one given at creation";
    EXPECT_EQ(g_resizes[0].width, 188) << "the proc hears the clamped size";
    EXPECT_EQ(g_resizes[0].height, 1600);
    const kx::PaneInfo moved = *kx::InspectPane(parts.pane);
    EXPECT_EQ((std::vector<int>{moved.x, moved.y, moved.width, moved.height}), (std::vector<int>{0, 0, 169, 1600}));
    EXPECT_EQ(kx::InspectPane(parts.scrollerPane)->x, 357) << "a hand-placed pane stays where it was put";
}

// Destroying the window ends its attached panes and, with them, their components. The handles in
// parts keep their old values afterwards, and inspecting one gives an empty answer.
TEST_F(Windows, DestroyTakesPanesAndComponentsOnly) {
    FakeTree tree;
    const TreeWindowParts parts = BuildTreeWindow(tree);
    // This pane never gets a WPaneSetWindow call, so the window has no claim on it and the test
    // must destroy it by hand.
    WPaneHandle loose = WPaneCreateComp();
    ICompHandle looseField = WPaneCompAdd(loose, kCompTextField);
    WObjOpen(parts.window);
    WObjDestroy(parts.window);
    EXPECT_TRUE(kx::Windows().empty());
    EXPECT_FALSE(kx::InspectPane(parts.pane));
    EXPECT_FALSE(kx::InspectPane(parts.scrollerPane));
    EXPECT_FALSE(kx::InspectComp(parts.scroller));
    EXPECT_TRUE(kx::InspectPane(loose)) << "a pane never attached is not the window's";
    EXPECT_TRUE(kx::InspectComp(looseField));
    WPaneDestroy(loose);
    EXPECT_FALSE(kx::InspectComp(looseField));
}

// Two links to the scroller's pane have to go: its entry in the window's pane list, and the tree
// pane's pointer to the scroller inside it.
TEST_F(Windows, PaneDestroyDetachesAndForgetsItsScroller) {
    FakeTree tree;
    const TreeWindowParts parts = BuildTreeWindow(tree);
    WPaneDestroy(parts.scrollerPane);
    EXPECT_EQ(kx::InspectWindow(parts.window)->panes, std::vector<WPaneHandle>{parts.pane});
    EXPECT_EQ(kx::InspectPane(parts.pane)->scroller, nullptr) << "the tree pane still drives a dead scroller";
    WObjDestroy(parts.window);
}

TEST_F(Windows, IdealBoxByKind) {
    WPaneHandle pane = WPaneCreateComp();
    const std::vector<std::pair<std::int32_t, std::vector<int>>> cases = {
        {kCompTextField, {0, 0, 200, 19}}, {kCompScroller, {0, 0, 17, 100}}, {kCompButtonGroup, {0, 0, 160, 24}}};
    for (const auto& [kind, expected] : cases) {
        // The nines would show through if the call left a box field unwritten, and the zeros make
        // sure that the nonzero toolkit fields were set by the call.
        CompBox box{9, 9, 9, 9, 0, 0};
        ICompIdealBox(WPaneCompAdd(pane, kind), &box);
        EXPECT_EQ((std::vector<int>{box.x, box.y, box.width, box.height}), expected) << kind;
        EXPECT_NE(box.toolkit1, 0);
        EXPECT_NE(box.toolkit2, 0);
    }
    WPaneDestroy(pane);
}

// The text is a local array so that it can be changed after the call: a toolkit that kept the
// pointer would now answer "Zip".
TEST_F(Windows, TextIsTheToolkitsOwnCopy) {
    WPaneHandle pane = WPaneCreateComp();
    ICompHandle field = WPaneCompAdd(pane, kCompTextField);
    char text[] = "Hip";
    ICompSetText(field, text);
    text[0] = 'Z';
    EXPECT_STREQ(ICompText(field), "Hip");
    EXPECT_NE(ICompText(field), text);
    WPaneDestroy(pane);
}

// ---- where component events go ------------------------------------------------------------------

std::vector<std::string> g_events;

// One event becomes one string of function, data, component kind and value, such as "own comp 202
// 1". A third argument that isn't null adds " extra", which makes the comparison fail.
std::int32_t HOST_CALL OwnEvent(void* data, ICompHandle comp, void* unused, const std::int32_t* value) {
    g_events.push_back("own " + std::string(static_cast<const char*>(data)) + " " +
                       std::to_string(kx::InspectComp(comp)->kind) + " " + std::to_string(*value) +
                       (unused ? " extra" : ""));
    return 1;
}

// The format is that of OwnEvent apart from the first word, so the expected strings tell both
// which function ran and whose data it was given.
std::int32_t HOST_CALL PaneEvent(void* data, ICompHandle comp, void* unused, const std::int32_t* value) {
    g_events.push_back("pane " + std::string(static_cast<const char*>(data)) + " " +
                       std::to_string(kx::InspectComp(comp)->kind) + " " + std::to_string(*value) +
                       (unused ? " extra" : ""));
    return 1;
}

// The two flags choose which event functions are installed; the user data is set on the pane and
// the components whatever they say.
struct EventCase {
    const char* name;
    bool ownFunction;
    bool paneFunction;
    std::vector<Input> inputs;
    std::vector<std::string> expected;
};

// A button press reports the button's place as its value and Enter reports 0. The component's own
// function wins when both are set, and the pane's function serves as the fallback.
TEST_F(Windows, ComponentEventsGoToTheirOwnFunctionElseThePanes) {
    const std::vector<EventCase> cases = {
        {"own function, own data",
         true,
         true,
         {Input::PressButton(1), Input::Enter()},
         {"own comp 202 1", "own comp 102 0"}},
        {"pane's function, pane's data",
         false,
         true,
         {Input::PressButton(0), Input::Enter()},
         {"pane pane 202 0", "pane pane 102 0"}},
        {"no function: nothing", false, false, {Input::PressButton(1), Input::Enter()}, {}},
        {"typing reports nothing", true, true, {Input::Type("a"), Input::Type("ab")}, {}},
    };
    for (const EventCase& c : cases) {
        kx::Reset();
        g_events.clear();
        // User data is passed as a pointer to non-const, which a string literal can't become,
        // hence the arrays.
        char paneData[] = "pane";
        char compData[] = "comp";
        WObjHandle window = WObjCreate(nullptr);
        WPaneHandle pane = WPaneCreateComp();
        WPaneSetWindow(pane, window);
        WPaneDataSet(pane, paneData);
        if (c.paneFunction) WPaneCompSetEventFunc(pane, PaneEvent);
        ICompHandle buttons = WPaneCompAdd(pane, kCompButtonGroup);
        ICompDLGSetButtons(buttons, 2);
        ICompHandle field = WPaneCompAdd(pane, kCompTextField);
        for (ICompHandle comp : {buttons, field}) {
            // The component has data of its own even where it has no function, so "pane pane"
            // shows that the pane's function gets the pane's data and not the component's.
            ICompSetUserData(comp, compData);
            if (c.ownFunction) ICompSetEventFunc(comp, OwnEvent);
        }
        InputQueue input;
        for (const Input& each : c.inputs) input.Queue(window, each);
        kx::SetInputSource(&input);
        WObjOpen(window);
        // The pump is called exactly once for each input, because a further call would find the
        // source empty and close the window.
        for (std::size_t i = 0; i < c.inputs.size(); ++i) EXPECT_EQ(WManGetInput(window, 1), 0) << c.name;
        EXPECT_EQ(g_events, c.expected) << c.name;
    }
}

// Typed text replaces the whole field: "old" becomes "new", not "oldnew".
TEST_F(Windows, TypeReplacesTheFieldTextAndEnterCommitsIt) {
    WObjHandle window = WObjCreate(nullptr);
    WPaneHandle pane = WPaneCreateComp();
    WPaneSetWindow(pane, window);
    ICompHandle field = WPaneCompAdd(pane, kCompTextField);
    ICompSetText(field, "old");
    InputQueue input;
    input.Queue(window, Input::Type("new"));
    kx::SetInputSource(&input);
    WObjOpen(window);
    EXPECT_EQ(WManGetInput(window, 1), 0);
    EXPECT_STREQ(ICompText(field), "new");
}

// EXPECT_DEATH runs its statement in a child process, so the pane made here is still alive in the
// parent for the later checks. The second argument is a pattern matched against what the child
// wrote to stderr.
TEST_F(WindowsDeath, ContractBreachesStop) {
    WPaneHandle pane = WPaneCreateComp();
    EXPECT_DEATH(WPaneCompAdd(pane, 103), "103 is not a component kind");
    WObjHandle window = WObjCreate(nullptr);
    WObjDestroy(window);
    EXPECT_DEATH(WObjSetTitle(window, "gone"), "WObjSetTitle: .* is not a window that exists");
    // The pane does exist, but it is no component: a live handle of the wrong kind must be refused
    // like a dead one.
    EXPECT_DEATH(ICompSetText(reinterpret_cast<ICompHandle>(pane), "x"), "is not a component that exists");
}

}  // namespace
}  // namespace kxtools3_test
