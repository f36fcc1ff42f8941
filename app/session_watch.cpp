#include "app/session_watch.h"

#include "app/mesh_notes.h"
#include "base/problems/located_problem.h"

namespace app {
namespace {

std::vector<kx::TreeRow> RowsOf(WObjHandle window) { return kx::TreeRows(kx::TreePaneOf(window)); }

bool IsDrop(const kx::Input& input) {
    return input.kind == kx::Input::Kind::DragOnto || input.kind == kx::Input::Kind::DragTop;
}

}  // namespace

SessionWatch::SessionWatch(const modeler::Host& host, std::string meshName, kx::InputSource* inner, Report report)
    : host_(host), meshName_(std::move(meshName)), inner_(inner), report_(std::move(report)) {}

std::optional<kx::Input> SessionWatch::Next(WObjHandle window) {
    CheckDrop();
    if (!looked_ && kx::IsTreeWindow(window)) FirstLook();
    std::optional<kx::Input> input = inner_ != nullptr ? inner_->Next(window) : std::nullopt;
    if (input && IsDrop(*input) && kx::IsTreeWindow(window)) {
        drop_ = DropBefore{*input, RowsOf(window), host_.Count(modeler::HostOp::EndEdit),
                           host_.Count(modeler::HostOp::QueryPolygon)};
        dropWindow_ = window;
    }
    return input;
}

void SessionWatch::FirstLook() {
    looked_ = true;
    const modeler::Mesh& mesh = host_.GetMesh();
    for (const std::string& note : OstrodTypeNotes(mesh)) report_(problems::Describe({meshName_, 0, note}), Kind::Mesh);
    if (const std::optional<std::string> note = HiddenOstrodsNote(mesh))
        report_(problems::Describe({meshName_, 0, *note}), Kind::Mesh);
}

// Asked at the next input, when the drop has been handled and the pane has read its rows again.
void SessionWatch::CheckDrop() {
    if (!drop_) return;
    const DropBefore before = std::move(*drop_);
    drop_.reset();
    if (!kx::IsTreeWindow(dropWindow_)) return;
    DropAnswers answers;
    for (int call = before.polygonQueries + 1; call <= host_.Count(modeler::HostOp::QueryPolygon); ++call) {
        const std::optional<modeler::PolygonAnswer> answer = host_.AnswerOfQuery(call);
        if (!answer) break;
        answers.push_back(*answer);
    }
    if (const std::optional<std::string> refused = RefusedDrop(
            before, RowsOf(dropWindow_), host_.Count(modeler::HostOp::EndEdit), host_.OpenEdit() != 0, answers))
        report_(*refused, Kind::Refused);
    else if (const std::string done = DropDone(before); !done.empty()) report_(done, Kind::Moved);
}

}  // namespace app
