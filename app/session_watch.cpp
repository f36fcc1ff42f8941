#include "app/session_watch.h"

#include "app/mesh_notes.h"
#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"
#include "plugin/abi/ostrod_vocabulary.h"
#include "reference/hierarchy/ostrod_hierarchy.h"

namespace app {
namespace {

bool IsDrop(const kx::Input& input) {
    return input.kind == kx::Input::Kind::DragOnto || input.kind == kx::Input::Kind::DragTop;
}

std::optional<modeler::Turn> TurnOf(const kx::Input& input) {
    if (input.kind == kx::Input::Kind::Undo) return modeler::Turn::Undo;
    if (input.kind == kx::Input::Kind::Redo) return modeler::Turn::Redo;
    return std::nullopt;
}

const char* Verb(modeler::Turn turn) { return turn == modeler::Turn::Undo ? "undo" : "redo"; }

}  // namespace

SessionWatch::SessionWatch(modeler::Host& host, std::string meshName, kx::InputSource* inner, Report report,
                           Select select)
    : host_(host),
      meshName_(std::move(meshName)),
      inner_(inner),
      report_(std::move(report)),
      select_(std::move(select)) {}

std::optional<kx::Input> SessionWatch::Next(WObjHandle window) {
    CheckDrop();
    CheckTurn();
    if (kx::IsTreeWindow(window)) {
        treeWindow_ = window;
        if (!looked_) FirstLook();
    }
    for (;;) {
        std::optional<kx::Input> input = inner_ != nullptr ? inner_->Next(window) : std::nullopt;
        if (input) {
            if (const std::optional<modeler::Turn> turn = TurnOf(*input)) {
                input = AskTurn(window, *turn);
                if (!input) continue;  // said why; the next input is asked for
            }
            host_.BeginInput();
        }
        if (input && IsDrop(*input) && kx::IsTreeWindow(window))
            drop_ = DropOf(kx::TreePaneOf(window), *input, host_.Count(modeler::HostOp::EndEdit),
                           host_.Count(modeler::HostOp::QueryPolygon));
        return input;
    }
}

void SessionWatch::FirstLook() {
    looked_ = true;
    const modeler::Mesh& mesh = host_.GetMesh();
    for (const std::string& note : OstrodTypeNotes(mesh)) report_(problems::Describe({meshName_, 0, note}), Kind::Mesh);
    if (const std::optional<std::string> note = HiddenOstrodsNote(mesh))
        report_(problems::Describe({meshName_, 0, *note}), Kind::Mesh);
}

// The window asks for a refresh: the plug-in ends its edit, so that what it held reaches the mesh
// as a step of its own, and begins the next, before which the host takes its turn.
std::optional<kx::Input> SessionWatch::AskTurn(WObjHandle window, modeler::Turn turn) {
    const WPaneHandle pane = kx::TreePaneOf(window);
    if (pane == nullptr) return std::nullopt;
    if (!host_.Ask(turn)) {
        report_(std::string("nothing to ") + Verb(turn), Kind::NoTurn);
        return std::nullopt;
    }
    turn_ = turn;
    return kx::Input::Click(0, 0);
}

const RowModel& SessionWatch::Model() {
    if (!model_ || modelVersion_ != host_.MeshVersion()) {
        model_ = std::make_unique<RowModel>(host_.GetMesh());
        modelVersion_ = host_.MeshVersion();
    }
    return *model_;
}

std::pair<std::string, int> SessionWatch::LabelOf(PolygonId polygon) {
    const RowModel& model = Model();
    const int row = model.RowOf(polygon);
    const WPaneHandle pane = kx::TreePaneOf(treeWindow_);
    const std::vector<kx::TreeRow> shown = kx::ShownRows(pane, row, 1);
    // The rows built anew show every row open, in the model's order; rows that do not (the window
    // got no edit to build them from) are not read by it.
    if (row < 0 || shown.empty() || shown.front().depth != model.DepthOf(polygon))
        return {text::QuotedText(model.NameOf(host_.GetMesh(), polygon)), -1};
    return {RowLabel(pane, row), row};
}

void SessionWatch::CheckDrop() {
    if (!drop_) return;
    const DropBefore before = std::move(*drop_);
    drop_.reset();
    if (!kx::IsTreeWindow(treeWindow_)) return;
    const bool editOpen = host_.OpenEdit() != 0;
    const WPaneHandle pane = kx::TreePaneOf(treeWindow_);
    DropAnswers answers;
    for (int call = before.polygonQueries + 1; call <= host_.Count(modeler::HostOp::QueryPolygon); ++call) {
        const std::optional<modeler::PolygonAnswer> answer = host_.AnswerOfQuery(call);
        if (!answer) break;
        answers.push_back(*answer);
    }
    const auto label = [pane](const DropBefore::Row& row) { return LabelNow(pane, row); };
    if (const std::optional<std::string> refused =
            RefusedDrop(before, host_.Count(modeler::HostOp::EndEdit), editOpen, answers, label))
        return report_(*refused, Kind::Refused);
    // A script knows where its drops go: only the person at the terminal is told.
    if (!select_) return;
    if (before.drop.kind == kx::Input::Kind::DragTop && before.dragged.depth == 0)
        return report_(Reordered(pane, before), Kind::Moved);
    const std::optional<modeler::StepSummary>& applied = host_.LastApplied();
    const bool known = applied && applied->input == host_.Input() && applied->moved;
    // Without a new edit the window built nothing anew: the rows are as the drop left them.
    if (!known || !editOpen) {
        const bool onto = before.drop.kind == kx::Input::Kind::DragOnto;
        return report_(MovedUnder(LabelNow(pane, before.dragged), onto ? LabelNow(pane, before.target) : ""),
                       Kind::Moved);
    }
    const PolygonId parent = Model().ParentOf(applied->polygon);
    moves_[applied->input] = Moved{parent};
    const auto [moved, row] = LabelOf(applied->polygon);
    report_(MovedUnder(moved, parent != 0 ? LabelOf(parent).first : ""), Kind::Moved);
    if (row >= 0) select_(row);
}

void SessionWatch::CheckTurn() {
    if (!turn_) return;
    const modeler::Turn turn = *turn_;
    turn_.reset();
    const std::optional<modeler::StepSummary> done = host_.TakeTurnDone();
    if (!done)
        return report_(std::string("nothing to ") + Verb(turn) + ": the host granted the window no edit to show it",
                       Kind::NoTurn);
    if (!select_) return;
    report_(std::string(turn == modeler::Turn::Undo ? "undid: " : "redid: ") + StepWords(*done), Kind::Turned);
    if (const int row = LabelOf(done->polygon).second; row >= 0) select_(row);
}

// The step in words, its rows by their labels as they show now.
std::string SessionWatch::StepWords(const modeler::StepSummary& step) {
    const std::string row = LabelOf(step.polygon).first;
    if (step.moved) {
        const auto move = moves_.find(step.input);
        if (move == moves_.end()) return "a move of " + row;
        return MovedTo(row, move->second.under != 0 ? LabelOf(move->second.under).first : "");
    }
    for (const modeler::StepSummary::TagSet& tag : step.tags) {
        if (tag.tag == kNameTag) {
            // The row shows the name it has now; the other is said as it is.
            const std::string before = tag.before ? *tag.before : Model().UnnamedNameOf(step.polygon);
            const bool showsBefore = Model().NameOf(host_.GetMesh(), step.polygon) == before;
            return Renamed(showsBefore ? row : text::QuotedText(before),
                           showsBefore ? text::QuotedText(tag.after) : row);
        }
        if (tag.tag == kWeightMapTag) return WeightMapSet(row, text::QuotedText(tag.after));
    }
    return "a change to " + row;
}

}  // namespace app
