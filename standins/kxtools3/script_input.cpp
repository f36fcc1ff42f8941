// A parsed script as the toolkit's input. `rows` and `print` write at once and the runner goes on;
// every other command becomes the input answered to the window that asks. A command that cannot
// apply to the window asking is recorded as the script's error, and from then on every window
// that asks is closed (a dialog by its own means), as at the script's end.
#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"
#include "standins/kxtools3/model.h"
#include "standins/kxtools3/script.h"
#include "standins/kxtools3/text_cells.h"

namespace kx {

struct ScriptInput::State {
    std::shared_ptr<const Script> script;
    std::function<void(std::string_view)> out;
    Script::Cursor cursor;
    std::size_t next = 0;  // the commands taken so far
    int lastLine = 0;
    std::optional<problems::LocatedProblem> error;
};

namespace {

// What a command on the wrong window is told.
constexpr const char* kDialogOpen = "a dialog is open";
constexpr const char* kNoDialog = "no dialog is open";

using detail::PaneTree;

std::string RowsText(const WPaneRecord* pane) {
    std::string text;
    if (pane != nullptr)
        for (std::int32_t index = pane->tree.ItemOfRow(0); index != PaneTree::kNone;
             index = pane->tree.NextShown(index)) {
            const PaneTree::Item& row = pane->tree.At(index);
            text += std::to_string(row.depth) + "\t" + (row.open ? "1" : "0") + "\t" + text::VisibleText(row.text0) +
                    "\t" + text::VisibleText(row.text1) + "\n";
        }
    return text + "\n";
}

// The tree pane `rows` shows: the asking window's, else the newest tree window's.
const WPaneRecord* ShownTreePane(const WObjRecord& asking) {
    if (const WPaneRecord* pane = detail::TreePaneOf(asking)) return pane;
    const auto& windows = detail::Objects().windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (const WPaneRecord* pane = detail::TreePaneOf(**it)) return pane;
    return nullptr;
}

// The index of the row the script names.
int ResolveRow(const WPaneRecord* pane, const RowRef& ref) {
    if (ref.index) return *ref.index;
    if (pane != nullptr) {
        int row = 0;
        for (std::int32_t index = pane->tree.ItemOfRow(0); index != PaneTree::kNone;
             index = pane->tree.NextShown(index), ++row)
            if (pane->tree.At(index).text0 == ref.text) return row;
    }
    throw problems::ProblemError("no row named " + text::QuotedText(ref.text));
}

int ResolveButton(const WObjRecord& window, const std::string& label) {
    if (const ICompRecord* buttons = detail::FindComponent(window, kCompButtonGroup))
        for (const auto& [index, itemLabel] : buttons->itemLabels)
            if (itemLabel == label && index < buttons->buttons) return index;
    throw problems::ProblemError("the dialog has no button " + text::QuotedText(label));
}

// The input the command makes for the window. Throws problems::ProblemError, placed in no file, when
// it cannot apply.
Input Resolve(const Command& command, const WObjRecord& window) {
    const bool treeWindow = detail::TreePaneOf(window) != nullptr;
    const bool forTree = detail::IsTreeInput(command.input.kind);
    if (forTree && !treeWindow) throw problems::ProblemError(kDialogOpen);
    if (!forTree && treeWindow) throw problems::ProblemError(kNoDialog);
    Input input = command.input;
    const WPaneRecord* pane = detail::TreePaneOf(window);
    switch (input.kind) {
        case Input::Kind::DragOnto: input.target = ResolveRow(pane, command.target); [[fallthrough]];
        case Input::Kind::Click:
        case Input::Kind::DoubleClick:
        case Input::Kind::Expand:
        case Input::Kind::Collapse:
        case Input::Kind::DragTop: input.row = ResolveRow(pane, command.row); break;
        case Input::Kind::PressButton: input.value = ResolveButton(window, command.button); break;
        default: break;
    }
    detail::CheckInput(window, input);
    return input;
}

}  // namespace

ScriptInput::ScriptInput(std::shared_ptr<const Script> script, std::function<void(std::string_view)> out)
    : state_(std::make_unique<State>()) {
    state_->script = std::move(script);
    if (state_->script) state_->cursor = state_->script->Start();
    state_->out = std::move(out);
}

ScriptInput::~ScriptInput() = default;

std::optional<Input> ScriptInput::Next(WObjHandle window) {
    State& state = *state_;
    if (state.error || !state.script) return std::nullopt;
    const WObjRecord& asking = detail::WindowOf(window, "ScriptInput");
    while (const std::optional<Command> next = state.script->Next(state.cursor)) {
        const Command& command = *next;
        ++state.next;
        if (command.kind == Command::Kind::Rows) {
            state.out(RowsText(ShownTreePane(asking)));
        } else if (command.kind == Command::Kind::Print) {
            state.out(Draw(window) + "\n");
        } else if (command.kind == Command::Kind::Caption) {
            // A caption is a text from the script, shown like any other: controls as escapes.
            state.out(detail::Printable(command.caption) + "\n");
        } else {
            try {
                Input input = Resolve(command, asking);
                state.lastLine = command.line;
                return input;
            } catch (const problems::ProblemError& problem) {
                // Held, not thrown on: the plug-in's code is below this input on the stack.
                state.error = problems::LocatedProblem{state.script->file, command.line, problem.Problem().message};
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

const std::optional<problems::LocatedProblem>& ScriptInput::Error() const { return state_->error; }

const std::string& ScriptInput::File() const {
    static const std::string kNone;
    return state_->script ? state_->script->file : kNone;
}

int ScriptInput::LastLine() const { return state_->lastLine; }

int ScriptInput::CommandsLeft() const {
    if (!state_->script) return 0;
    return static_cast<int>(state_->script->Count() - state_->next);
}

std::optional<problems::LocatedProblem> ScriptInput::LeftOver() const {
    const int left = CommandsLeft();
    if (left == 0) return std::nullopt;
    Script::Cursor cursor = state_->cursor;
    return problems::LocatedProblem{state_->script->file, state_->script->Next(cursor)->line,
                                    std::to_string(left) + " script command(s) left over when the command ended"};
}

}  // namespace kx
