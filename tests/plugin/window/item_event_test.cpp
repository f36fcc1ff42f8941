// The text entry dialog and the item events: how the dialog closes and what it hands back, its
// geometry, failures while it is built, and the refresh, rename and weight-map events through the
// stand-in host, ending with a scripted session through the host program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/meshjson/mesh_file.h"
#include "plugin/hierarchy/node_text.h"
#include "plugin/hierarchy/text_copy.h"
#include "plugin/window/ask_text.h"
#include "plugin/window/item_event.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/input_queue.h"
#include "tests/support/process.h"
#include "tests/support/test_folder.h"

namespace plugin_test {
namespace {

// Feeds queued inputs to the text dialog and the item events in place of a user, then compares the
// result with the caller's buffer, the node's cached text, the pane's rows and the mesh's tags.
// The dialog tests call AskText directly, while the event tests open a window over a small mesh
// and send ItemEvent a four-word record. The input source is state shared by the whole process, so
// the helpers set it for one call and clear it again. A tag set through an edit reaches the mesh
// when that edit ends, which is why tests close the window before they read tags back.
constexpr TagType kBone = TagMake("BONE");
constexpr TagType kPart = TagMake("PART");
constexpr TagType kWeight = TagMake("BNWT");
// Counts the terminator, so the longest text that fits is 79 bytes.
constexpr std::int32_t kBufferSize = 80;

using kx::Input;
using test_support::InputQueue;

// Button indices follow the order of the dialog's labels, OK first and Cancel second, which the
// geometry test checks.
const Input kOk = Input::PressButton(0);
const Input kCancel = Input::PressButton(1);
const Input kEnter = Input::Enter();
const Input kDismiss = Input::Dismiss();

// Fixture for calling AskText without a tree window around it.
class Dialog : public PluginTest {
protected:
    // A test may set a queue of its own and leave it set, and that queue dies with the test body.
    // Clearing the source first keeps the base teardown from reaching a queue that no longer
    // exists.
    void TearDown() override {
        kx::SetInputSource(nullptr);
        PluginTest::TearDown();
    }
    // Runs one dialog from start to end. The buffer is refilled with the prefill on every call, so
    // cases in a loop do not see each other's text. The look callback gets the window handle while
    // the dialog is still open, the only time its parts can be inspected.
    std::int32_t Ask(std::vector<kx::Input> inputs, const char* prefill = "old",
                     std::function<void(WObjHandle)> look = nullptr) {
        InputQueue queue(std::move(inputs), std::move(look));
        kx::SetInputSource(&queue);
        TextCopy(buffer, prefill, kBufferSize);
        std::int32_t result = AskText("Title", "Label", buffer, kBufferSize);
        kx::SetInputSource(nullptr);
        return result;
    }
    // Serves as both prefill and answer, and is a member so that tests can read it after Ask has
    // returned.
    char buffer[kBufferSize] = {};
};

// One way of closing the dialog: the inputs, the expected return value and what the buffer must
// hold afterwards.
struct OutcomeCase {
    const char* name;
    std::vector<kx::Input> inputs;
    std::int32_t result;
    std::string buffer;
};

TEST_F(Dialog, ClosesAndHandsBackTheText) {
    const std::string hundred(100, 'x');
    // Cancel and dismissal both answer 0, but Cancel overwrites the buffer and dismissal leaves
    // it, so a caller has to go by the result and not by a changed buffer. In the case cut between
    // characters, 78 letters plus a two-byte character make 80 bytes, one more than fits. A cut at
    // 79 would leave half a character, so both of its bytes go and 78 remain.
    const OutcomeCase cases[] = {
        {"ok", {Input::Type("new"), kOk}, 1, "new"},
        {"ok unchanged", {kOk}, 1, "old"},
        {"cancel still copies", {Input::Type("new"), kCancel}, 0, "new"},
        {"closed by its own means", {Input::Type("new"), kDismiss}, 0, "old"},
        {"input ran out", {Input::Type("new")}, 0, "old"},
        {"field commit", {Input::Type("new"), kEnter}, 1, "new"},
        {"too long is cut", {Input::Type(hundred), kOk}, 1, hundred.substr(0, kBufferSize - 1)},
        {"cut between characters", {Input::Type(std::string(78, 'x') + "\xC3\xA9"), kOk}, 1, std::string(78, 'x')},
        {"empty accepted", {Input::Type(""), kOk}, 1, ""},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(c.inputs), c.result);
        EXPECT_EQ(std::string(buffer), c.buffer);
        // Holds for every outcome, including the one where the inputs run out with no closing
        // action.
        EXPECT_TRUE(kx::Windows().empty()) << "the dialog was not destroyed";
    }
}

TEST_F(Dialog, FixedSizeWindowWithFieldAndButtons) {
    // Filled by the callback while the dialog is open and checked after it has closed, because Ask
    // destroys the window before it returns.
    std::optional<kx::WindowInfo> window;
    std::optional<kx::PaneInfo> pane;
    std::vector<kx::CompInfo> comps;
    CompBox ideal{};
    Ask({kCancel}, "prefilled", [&](WObjHandle w) {
        window = kx::InspectWindow(w);
        pane = kx::InspectPane(window->panes.at(0));
        for (ICompHandle comp : pane->components) comps.push_back(kx::InspectComp(comp).value());
        // The field's last two box values are compared with what the toolkit itself reports as
        // ideal, so the test fixes no numbers for them.
        ICompIdealBox(pane->components.at(1), &ideal);
    });
    ASSERT_TRUE(window && pane);
    EXPECT_EQ(window->title, "Title");
    // Size, minimum and maximum are all equal, which is what keeps the window from being resized.
    EXPECT_EQ((std::vector<int>{window->width, window->height, window->minWidth, window->minHeight, window->maxWidth,
                                window->maxHeight}),
              (std::vector<int>{394, 76, 394, 76, 394, 76}));
    EXPECT_TRUE(window->open);
    EXPECT_EQ(window->panes.size(), 1u);
    EXPECT_TRUE(pane->autoPosition);
    EXPECT_EQ((std::vector<int>{pane->autoLeft, pane->autoTop, pane->autoRight, pane->autoBottom}),
              (std::vector<int>{0, 0, 0, 0}));
    ASSERT_EQ(comps.size(), 2u);
    // The button group comes first and the field second. Other tests here read the field as
    // component 1 and depend on this order.
    const kx::CompInfo& buttons = comps[0];
    EXPECT_EQ(buttons.kind, kCompButtonGroup);
    EXPECT_EQ(std::make_pair(buttons.regionWidth, buttons.regionHeight), std::make_pair(372, 64));
    EXPECT_EQ(buttons.buttons, 2);
    EXPECT_EQ(buttons.itemLabels, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(buttons.itemModes, (std::vector<int>{4, 1}));
    const kx::CompInfo& field = comps[1];
    EXPECT_EQ(field.kind, kCompTextField);
    EXPECT_EQ(field.label, "Label");
    EXPECT_EQ(field.text, "prefilled");
    EXPECT_EQ((std::vector<int>{field.box.x, field.box.y, field.box.width, field.box.height, field.box.toolkit1,
                                field.box.toolkit2}),
              (std::vector<int>{8, 20, 248, 19, ideal.toolkit1, ideal.toolkit2}));
}

TEST_F(Dialog, NullTitleAndLabelStayUnset) {
    // Starts as a text that is not expected, so the test also fails if the callback never runs.
    std::string title = "?", label = "?";
    InputQueue queue({kOk}, [&](WObjHandle w) {
        kx::WindowInfo window = kx::InspectWindow(w).value();
        title = window.title;
        label = kx::InspectComp(kx::InspectPane(window.panes.at(0))->components.at(1))->label;
    });
    kx::SetInputSource(&queue);
    TextCopy(buffer, "kept", kBufferSize);
    EXPECT_EQ(AskText(nullptr, nullptr, buffer, kBufferSize), 1);
    EXPECT_EQ(title, "");
    EXPECT_EQ(label, "");
    EXPECT_STREQ(buffer, "kept");
}

// Fails each building step of the dialog in turn, once with retrying off and once with it on.
TEST_F(Dialog, FailureWhileBuildingAnswersMinusOneOrRetries) {
    // A first run with no failure set counts the steps that can fail. The loop below takes its
    // bound from that count, so it would reach a step added later even though the check for 4
    // would then fail.
    kx::SetFailAt(0);
    Ask({kDismiss});
    const long operations = kx::FailableCount();
    EXPECT_EQ(operations, 4) << "window, pane, buttons, field";
    for (bool retry : {false, true}) {
        for (long k = 1; k <= operations; ++k) {
            SCOPED_TRACE((retry ? "retried, failure at " : "failure at ") + std::to_string(k));
            kx::SetRetry(retry);
            kx::SetFailAt(k);
            std::int32_t result = Ask({Input::Type("new"), kOk}, "prefill");
            EXPECT_TRUE(kx::FailureRaised());
            // Without a retry the caller gets kAskTextFailed and its buffer still holds the
            // prefill. With one, the dialog completes as if nothing had failed and hands back the
            // typed text.
            EXPECT_EQ(result, retry ? 1 : kAskTextFailed);
            EXPECT_STREQ(buffer, retry ? "new" : "prefill");
            // However far building got, no window, memory block or checkpoint may be left behind.
            EXPECT_TRUE(kx::Windows().empty());
            EXPECT_TRUE(kx::LiveBlocks().empty());
            EXPECT_EQ(kx::OpenCheckpoints(), 0);
        }
    }
}

// ---- item events ---------------------------------------------------------------------------------

class Events : public WindowTest {
protected:
    void Start(const std::vector<Poly>& polygons) { OpenWindow(MeshOf(polygons)); }
    // The nth top-level node, looked up afresh at each call. A granted refresh rebuilds the
    // hierarchy, so a node pointer taken before it must not be used afterwards.
    OstrodNode* Top(int n = 0) { return static_cast<OstrodNode*>(ItemChildAt(tree, nullptr, n)); }
    // One event on the row's cell, with the dialog (if one opens) fed the inputs.
    std::int32_t Event(OstrodNode* node, std::int32_t column, std::int32_t clicks, std::vector<kx::Input> inputs = {},
                       std::function<void(WObjHandle)> look = nullptr) {
        InputQueue queue(std::move(inputs), std::move(look));
        kx::SetInputSource(&queue);
        // The third word carries the click count. The column is passed twice, in the record and as
        // an argument of its own.
        const std::int32_t event[kItemEventWords] = {0, column, clicks, 0};
        std::int32_t result = ItemEvent(tree, node, column, event);
        kx::SetInputSource(nullptr);
        // Read before the queue goes out of scope. Each event overwrites the count, so it
        // describes only the latest one.
        dialogsAsked = queue.Asked();
        return result;
    }
    std::string Tag(std::size_t polygon, TagType tag) const {
        const auto& tags = run->host.GetMesh().Polygons().at(polygon).tags;
        auto found = tags.find(tag);
        return found == tags.end() ? "<none>" : found->second;
    }
    // What the pane last read, which can differ from the node's cache until the pane is updated.
    // Several tests use that difference to detect an update.
    std::string FirstRowText(int column = 0) {
        std::vector<kx::TreeRow> rows = kx::TreeRows(tree->treePane);
        if (rows.empty()) return "<no rows>";
        return column == 0 ? rows[0].text0 : rows[0].text1;
    }

    // Above zero when the last event opened a dialog that asked for input.
    int dialogsAsked = 0;
};

enum class Action { Refresh, Rename, WeightMap, Nothing };

struct EventCase {
    std::int32_t clicks;
    std::int32_t column;
    Action action;
};

TEST_F(Events, ThirdWordAndColumnChooseTheAction) {
    // A third word below 2 refreshes whatever the column is, as with -40 in column 5. From 2
    // upwards the column decides: 0 renames, 1 sets the weight map, and any other, such as -1 or
    // 3, does nothing.
    const EventCase cases[] = {
        {1, 0, Action::Refresh},   {1, 1, Action::Refresh}, {0, 2, Action::Refresh},  {-1, 0, Action::Refresh},
        {-40, 5, Action::Refresh}, {2, 0, Action::Rename},  {3, 0, Action::Rename},   {2, 1, Action::WeightMap},
        {7, 1, Action::WeightMap}, {2, 2, Action::Nothing}, {2, -1, Action::Nothing}, {9, 3, Action::Nothing},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE("third word " + std::to_string(c.clicks) + ", column " + std::to_string(c.column));
        Start({{kBone, {0, 1}, {{kBone, "Hip"}, {kPart, "Hip"}, {kWeight, "hip"}}}});
        MeshEdit* edit = tree->edit;
        OstrodNode* node = Top();
        NodeTextSet(node, kNodeTextName, "marked");  // shows if the pane reads its rows again
        const std::size_t logStart = run->log.size();
        EXPECT_EQ(Event(node, c.column, c.clicks, {Input::Type("New"), kOk}), 0);
        const bool edits = c.action == Action::Rename || c.action == Action::WeightMap;
        EXPECT_EQ(dialogsAsked > 0, edits) << "a dialog opened, or did not";
        EXPECT_EQ(tree->edit != edit, c.action == Action::Refresh) << "the edit was replaced, or not";
        // The cached name "marked" makes the outcomes differ. A rename replaces it with "New", a
        // weight-map change updates the pane so that "marked" appears, and a refresh rebuilds from
        // the mesh and gives "Hip". When nothing happens the pane also keeps "Hip", so the check
        // on the edit is what separates that from a refresh.
        const char* shown = c.action == Action::Rename ? "New" : c.action == Action::WeightMap ? "marked" : "Hip";
        EXPECT_EQ(FirstRowText(), shown) << "the pane was updated, or not";
        if (c.action == Action::Nothing) {
            // An ignored event must not make a single logged host call.
            EXPECT_EQ(run->log.size(), logStart) << run->log.back();
        }
        Close();
        const std::string name = c.action == Action::Rename ? "New" : "Hip";
        EXPECT_EQ(Tag(0, kBone), name);
        EXPECT_EQ(Tag(0, kPart), name);
        EXPECT_EQ(Tag(0, kWeight), c.action == Action::WeightMap ? "New" : "hip");
    }
}

TEST_F(Events, AcceptedTextGoesToTheTagsAndTheCache) {
    // The two Ostrods share no point, so both are top-level rows and Top(1) finds the second.
    Start({{kBone, {0, 1}, {{kBone, "Hip"}}}, {kBone, {5, 6}}});
    EXPECT_EQ(Event(Top(1), 0, 2, {Input::Type("Spine"), kEnter}), 0);
    EXPECT_STREQ(Top(1)->name, "Spine");
    EXPECT_EQ(kx::TreeRows(tree->treePane).at(1).text0, "Spine");
    EXPECT_EQ(Event(Top(1), 1, 2, {Input::Type("spine-map"), kOk}), 0);
    EXPECT_STREQ(Top(1)->weightMap, "spine-map");
    EXPECT_EQ(kx::TreeRows(tree->treePane).at(1).text1, "spine-map");
    // A rename writes two tags, BONE and PART, and a weight map writes one, BNWT.
    EXPECT_EQ(run->Lines("setPolygonTag"), 3);
    Close();
    EXPECT_EQ(Tag(1, kBone), "Spine");
    EXPECT_EQ(Tag(1, kPart), "Spine");
    EXPECT_EQ(Tag(1, kWeight), "spine-map");
    EXPECT_EQ(Tag(0, kBone), "Hip");
}

TEST_F(Events, EmptyTextAcceptedEmptiesTagsAndCacheAndStaysEmpty) {
    Start({{kBone, {0, 1}, {{kBone, "Hip"}, {kWeight, "hip"}}}});
    ASSERT_STREQ(Top()->weightMap, "hip");
    // The log names polygons by id, so the id is needed to build the expected lines. The number
    // after # is the edit, here the first.
    const std::string id = std::to_string(run->PolygonIds()[0]);
    Event(Top(), 0, 2, {Input::Type(""), kOk});
    Event(Top(), 1, 2, {Input::Type(""), kOk});
    EXPECT_EQ(run->Lines("setPolygonTag #1 " + id + " BONE \"\""), 1);
    EXPECT_EQ(run->Lines("setPolygonTag #1 " + id + " PART \"\""), 1);
    EXPECT_EQ(run->Lines("setPolygonTag #1 " + id + " BNWT \"\""), 1);
    // The edit still reports the old tags; the rows and the next dialogs show what was accepted.
    EXPECT_EQ(FirstRowText(0), "");
    // The columns differ for empty text: an empty name shows as nothing, an empty weight map as
    // two dashes.
    EXPECT_EQ(FirstRowText(1), "--");
    for (std::int32_t column : {0, 1}) {
        std::string text = "?";
        // Pressing OK on the untouched empty field accepts empty text again, so the tags must
        // still be empty after the close.
        Event(Top(), column, 2, {kOk}, [&](WObjHandle w) {
            text = kx::InspectComp(kx::InspectPane(kx::InspectWindow(w)->panes.at(0))->components.at(1))->text;
        });
        EXPECT_EQ(text, "") << column;
    }
    Close();
    EXPECT_EQ(Tag(0, kBone), "");
    EXPECT_EQ(Tag(0, kPart), "");
    EXPECT_EQ(Tag(0, kWeight), "");
}

// Column 0 is the name and column 1 the weight map; shown is the text the field must open with.
struct PrefillCase {
    const char* name;
    std::int32_t column;
    const char* cache;  // null: not known yet
    const char* title;
    std::string shown;
};

TEST_F(Events, DialogPrefilledFromCacheThenTagThenNothing) {
    const std::string ninety(90, 'n');
    const PrefillCase cases[] = {
        {"name from the cache", 0, "Cached", "Rename Ostrod", "Cached"},
        {"name from the tag", 0, nullptr, "Rename Ostrod", "Hip"},
        {"empty name from the cache", 0, "", "Rename Ostrod", ""},
        {"weight map from the cache", 1, "cached-map", "Set Bone Weight Map", "cached-map"},
        {"weight map from the tag", 1, nullptr, "Set Bone Weight Map", "hip-map"},
        {"empty weight map from the cache", 1, "", "Set Bone Weight Map", ""},
    };
    for (const PrefillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start({{kBone, {0, 1}, {{kBone, "Hip"}, {kWeight, "hip-map"}}}});
        const NodeTextKind kind = c.column == 0 ? kNodeTextName : kNodeTextWeightMap;
        // Setting an empty text marks it as known, so it must win over the tag "Hip". Clearing the
        // known bit instead makes the node fall back to the tag.
        if (c.cache != nullptr) NodeTextSet(Top(), kind, c.cache);
        else Top()->flags &= ~NodeTextKnownBit(kind);
        std::string title, label, text;
        Event(Top(), c.column, 2, {kCancel}, [&](WObjHandle w) {
            kx::WindowInfo window = kx::InspectWindow(w).value();
            kx::CompInfo field = kx::InspectComp(kx::InspectPane(window.panes.at(0))->components.at(1)).value();
            title = window.title;
            label = field.label;
            text = field.text;
        });
        EXPECT_EQ(title, c.title);
        // Only the title tells the two dialogs apart; the field's label is the same for both.
        EXPECT_EQ(label, "Name");
        EXPECT_EQ(text, c.shown);
        Close();
    }
    // The first Ostrod has no tags at all. The second has 90 characters in each, more than the
    // dialog can take.
    Start({{kBone, {0, 1}}, {kBone, {5, 6}, {{kBone, ninety}, {kWeight, ninety}}}});
    for (std::int32_t column : {0, 1}) {
        std::string text = "?";
        Event(Top(0), column, 2, {kCancel}, [&](WObjHandle w) {
            text = kx::InspectComp(kx::InspectPane(kx::InspectWindow(w)->panes.at(0))->components.at(1))->text;
        });
        EXPECT_EQ(text, "") << "no tag: an empty field";
        Event(Top(1), column, 2, {kCancel}, [&](WObjHandle w) {
            text = kx::InspectComp(kx::InspectPane(kx::InspectWindow(w)->panes.at(0))->components.at(1))->text;
        });
        EXPECT_EQ(text, ninety.substr(0, kBufferSize - 1)) << "cut to the event's buffer";
    }
}

TEST_F(Events, TextPrefilledCutIsWrittenOnlyWhenChanged) {
    struct Case {
        const char* name;
        std::size_t tagLength;  // of every tag: 79 fits the dialog's buffer, 80 is one past it
        std::int32_t column;
        std::vector<kx::Input> inputs;
        // Expected number of tag writes: 2 for an accepted name, 1 for an accepted weight map, 0
        // when the text is left alone.
        int writes;
    };
    // The limit lies between 79 and 80 characters. A tag of 79 is prefilled whole, so accepting it
    // unchanged writes it back without loss. A tag of 80 is prefilled as 79, and writing that back
    // would drop the last character without the user having typed anything, so nothing may be
    // written.
    const Case cases[] = {
        {"name unchanged", 90, 0, {kOk}, 0},
        {"weight map unchanged, committed", 90, 1, {kEnter}, 0},
        {"name edited", 90, 0, {Input::Type(std::string(78, 'n')), kOk}, 2},
        {"weight map edited", 90, 1, {Input::Type("short"), kOk}, 1},
        {"name that just fits, unchanged", kBufferSize - 1, 0, {kOk}, 2},
        {"name one past fitting, unchanged", kBufferSize, 0, {kOk}, 0},
        {"weight map that just fits, unchanged", kBufferSize - 1, 1, {kEnter}, 1},
        {"weight map one past fitting, unchanged", kBufferSize, 1, {kEnter}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text(c.tagLength, 'n');
        Start({{kBone, {0, 1}, {{kBone, text}, {kPart, text}, {kWeight, text}}}});
        Event(Top(), c.column, 2, c.inputs);
        EXPECT_EQ(run->Lines("setPolygonTag"), c.writes);
        // Taken before the close, so it is the row as the user sees it right after the dialog.
        const std::string shown = FirstRowText(c.column);
        Close();
        const std::string stored = Tag(0, c.column == 0 ? kBone : kWeight);
        EXPECT_EQ(shown, stored) << "the row shows what the mesh keeps";
        // PART follows BONE when a name is written. A weight-map change or a skipped write leaves
        // it as it was.
        EXPECT_EQ(Tag(0, kPart), c.column == 0 && c.writes > 0 ? stored : text);
    }
}

TEST_F(Events, CancelledClosedOrFailedDialogChangesNothing) {
    struct Case {
        const char* name;
        std::vector<kx::Input> inputs;
        // Which building step fails, counted from 1, with 0 for none. Step 1 is the window and
        // step 4 the field, the last part built.
        long failAt;
    };
    const Case cases[] = {
        {"cancel", {Input::Type("New"), kCancel}, 0},
        {"closed", {Input::Type("New"), kDismiss}, 0},
        {"not built", {Input::Type("New"), kOk}, 1},
        {"not built, last part", {Input::Type("New"), kOk}, 4},
    };
    for (const Case& c : cases) {
        for (std::int32_t column : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " in column " + std::to_string(column));
            Start({{kBone, {0, 1}, {{kBone, "Hip"}, {kWeight, "hip"}}}});
            OstrodNode* node = Top();
            // Only the cache changes here while the pane still holds "Hip", so any update of the
            // pane would bring "marked" into the row.
            NodeTextSet(node, kNodeTextName, "marked");
            // Set after the window is open, so the failure falls on the dialog and not on the
            // setup.
            kx::SetFailAt(c.failAt);
            EXPECT_EQ(Event(node, column, 2, c.inputs), 0);
            kx::SetFailAt(0);
            EXPECT_EQ(run->Lines("setPolygonTag"), 0);
            EXPECT_STREQ(node->name, "marked");
            EXPECT_STREQ(node->weightMap, "hip");
            EXPECT_EQ(FirstRowText(), "Hip") << "the pane was updated";
            Close();
            EXPECT_EQ(Tag(0, kBone), "Hip");
            EXPECT_EQ(Tag(0, kWeight), "hip");
        }
    }
}

TEST_F(Events, WithoutUsableEditNoDialogButRefreshTries) {
    Start({{kBone, {0, 1}, {{kBone, "Hip"}}}});
    // Ending the edit and clearing the pointer belong together: the refresh further down must
    // begin a new edit without ending this one a second time.
    tree->edit->endEdit(tree->edit->state, 0, 0);  // as after a move whose new edit was refused
    tree->edit = nullptr;
    const std::size_t logStart = run->log.size();
    for (std::int32_t column : {0, 1, 2}) {
        EXPECT_EQ(Event(Top(), column, 2, {Input::Type("New"), kOk}), 0);
        EXPECT_EQ(dialogsAsked, 0) << column;
        // The one window left is the tree's own.
        EXPECT_EQ(kx::Windows().size(), 1u);
    }
    EXPECT_EQ(run->log.size(), logStart);
    EXPECT_EQ(Event(Top(), 0, 1), 0);
    // The first edit was begun when the window opened and the second by the refresh, each with its
    // own mode.
    EXPECT_EQ(run->BeginModes(), (std::vector<int>{kEditModeActivation, kEditModeLater}));
    ASSERT_NE(tree->edit, nullptr);
    EXPECT_EQ(run->EndsOf(1), 1) << "the dead edit was ended again";
}

TEST_F(Events, RefreshReadsTheRenameBackFromTheMesh) {
    Start({{kBone, {0, 1}, {{kBone, "Hip"}}}, {kBone, {1, 2}}});
    Event(Top(), 0, 2, {Input::Type("Pelvis"), kOk});
    // A single click refreshes. It ends edit 1, which puts the rename into the mesh, then begins
    // edit 2 and rebuilds the nodes from it.
    EXPECT_EQ(Event(Top(), 0, 1), 0);
    EXPECT_EQ(run->EndsOf(1), 1) << "the refresh ends the edit that holds the rename";
    EXPECT_EQ(run->host.OpenEdit(), 2);
    ASSERT_NE(Top(), nullptr);
    EXPECT_EQ(FirstRowText(), "Pelvis");
    // Searching backwards from position 0 can only match at the start, so this tests whether the
    // last log line begins with that text.
    EXPECT_EQ(run->log.back().rfind("getPolygonTag #2", 0), 0u)
        << "the name came from the new edit: " << run->log.back();
    EXPECT_EQ(run->Lines("getPolygonTag #2 " + std::to_string(run->PolygonIds()[0]) + " BONE -> \"Pelvis\""), 1);
}

TEST_F(Events, RefusedRefreshLeavesTheTreeAndUpdatesThePane) {
    Start({{kBone, {0, 1}, {{kBone, "Hip"}}}, {kBone, {1, 2}}});
    // Refuses the second request for an edit, the one the refresh makes. The old edit has already
    // been ended by then, so the tree is left with none.
    run->host.RefuseEdits({2});
    OstrodNode* node = Top();
    NodeTextSet(node, kNodeTextName, "marked");
    EXPECT_EQ(Event(node, 1, 1), 0);
    EXPECT_EQ(tree->edit, nullptr);
    // The same node pointer shows that the hierarchy was kept. The pane still reads its rows
    // again, from the cache, and so shows "marked".
    EXPECT_EQ(Top(), node) << "the hierarchy was rebuilt";
    EXPECT_EQ(FirstRowText(), "marked") << "the pane was not updated";
    EXPECT_EQ(run->EndsOf(1), 1);
    EXPECT_EQ(Event(node, 0, 2, {Input::Type("New"), kOk}), 0);
    EXPECT_EQ(dialogsAsked, 0);
    // The node is still valid here because the refused refresh rebuilt nothing. This third request
    // is granted, and the rebuild replaces the cached "marked" with the mesh's "Hip".
    EXPECT_EQ(Event(node, 0, 1), 0);
    EXPECT_NE(tree->edit, nullptr) << "a later refresh is granted";
    EXPECT_EQ(FirstRowText(), "Hip");
}

// ---- a scripted session through the host program -----------------------------------------------

TEST(HostProgramSession, RenamesWeightMapsCancelsAndRefreshesReachTheMeshFile) {
    namespace fs = std::filesystem;
    const test_support::ScratchFolder folder("plugin-session");
    const fs::path mesh = folder.Root() / "mesh.json", script = folder.Root() / "session.script",
                   out = folder.Root() / "out.json";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the host program opens it. The script below is written the same way. The second BONE
    // polygon starts at the first one's tip and becomes its child, the third stands alone, and the
    // face must not appear as a row.
    std::ofstream(mesh) << R"({"points": [[0, 0, 0], [0, 1, 0], [0, 2, 0], [3, 0, 0], [3, 1, 0]],
      "polygons": [
        {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Hip", "PART": "Hip"}},
        {"type": "BONE", "points": [1, 2]},
        {"type": "BONE", "points": [3, 4], "tags": {"BNWT": "arm"}},
        {"type": "FACE", "points": [0, 1, 2]}]})";
    // Rows are addressed by the text they show or by index. After the first click refreshes the
    // tree, "Pelvis" is found only if the rename was read back. The cancelled and the dismissed
    // dialog both type a text that must not turn up anywhere.
    std::ofstream(script) << "double-click \"Hip\" 0\ntype \"Pelvis\"\npress OK\n"
                             "double-click \"Bone 2\" 1\ntype \"knee-map\"\nenter\n"
                             "click 0\n"
                             "double-click \"Pelvis\" 0\ntype \"Nope\"\npress Cancel\n"
                             "double-click \"Bone 3\" 1\ntype \"nope\"\ndismiss\n"
                             "double-click \"Bone 3\" 0\ntype \"Arm\"\npress OK\n"
                             "click 2 1\nrows\n";
    const test_support::Outcome run =
        test_support::RunProgram({.argv = {OSTROD_HOST, mesh.string(), "--module", OSTROD_MODULE_FILE, "--script",
                                           script.string(), "--out", out.string()}});
    ASSERT_EQ(run.status, 0) << run.err;
    // Each row gives depth, a 1, name and weight map, separated by tabs, and an empty line ends
    // the listing.
    EXPECT_EQ(run.out, "0\t1\tPelvis\t--\n1\t1\tBone 2\tknee-map\n0\t1\tArm\tarm\n\n");
    modeler::Mesh written = meshjson::ReadMeshFile(out.string());
    using Tags = std::map<TagType, std::string>;
    ASSERT_EQ(written.Polygons().size(), 4u);
    EXPECT_EQ(written.Polygons()[0].tags, (Tags{{kBone, "Pelvis"}, {kPart, "Pelvis"}}));
    // "Bone 2" is only what the row shows for an unnamed Ostrod. Setting its weight map must not
    // store that text as a name.
    EXPECT_EQ(written.Polygons()[1].tags, (Tags{{kWeight, "knee-map"}}));
    // The name typed for the third Ostrod adds BONE and PART, and its weight map survives the
    // dismissed dialog.
    EXPECT_EQ(written.Polygons()[2].tags, (Tags{{kBone, "Arm"}, {kWeight, "arm"}, {kPart, "Arm"}}));
    EXPECT_TRUE(written.Polygons()[3].tags.empty());
}

}  // namespace
}  // namespace plugin_test
