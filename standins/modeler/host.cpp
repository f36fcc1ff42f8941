#include "standins/modeler/host.h"

#include <algorithm>
#include <utility>

#include "standins/modeler/host_edit.h"

namespace modeler {
namespace {

Host* g_currentHost = nullptr;

}  // namespace

Host::Host(Mesh mesh) : mesh_(std::make_shared<Mesh>(std::move(mesh))) { context_.beginEdit = &Host::BeginEditEntry; }

Mesh& Host::MeshToChange() {
    if (mesh_.use_count() > 1) {
        mesh_ = std::make_shared<Mesh>(*mesh_);
        layout_.reset();  // laid out for the mesh copied
        layoutMesh_ = nullptr;
    }
    return *mesh_;
}

Host::~Host() {
    if (g_currentHost == this) g_currentHost = nullptr;
}

Host::Scope::Scope(Host& host) : previous_(g_currentHost) { g_currentHost = &host; }
Host::Scope::~Scope() { g_currentHost = previous_; }

int Host::OpenEdit() const { return open_ ? open_->number : 0; }

bool Host::OpenEditAlters() const {
    if (!open_ || !open_->begin) return false;
    for (const Change& change : open_->changes)
        if (Alters(change, *open_->begin)) return true;
    return false;
}

std::optional<PolygonAnswer> Host::AnswerOfQuery(int call) const {
    const auto& [kept, answer] = answers_[std::size_t(call % kKeptAnswers)];
    if (call <= 0 || kept != call) return std::nullopt;
    return answer;
}

// The mesh is the one given when no step has reached it, or every one has been taken back.
bool Host::MeshChanged() const { return !done_.empty() || OpenEditAlters(); }

// There is something to take back exactly when the mesh counts as changed.
bool Host::CanUndo() const { return MeshChanged(); }

bool Host::CanRedo() const { return !undone_.empty() && !OpenEditAlters(); }

bool Host::Ask(Turn turn) {
    if (turn == Turn::Undo ? !CanUndo() : !CanRedo()) return false;
    asked_ = turn;
    return true;
}

std::optional<StepSummary> Host::TakeTurnDone() { return std::exchange(turnDone_, std::nullopt); }

namespace {

StepSummary SummaryOf(const Step& step) {
    StepSummary summary;
    summary.input = step.input;
    for (const AppliedChanges& part : step.parts)
        for (const Change& change : part.changes)
            if (const auto* s = std::get_if<PointsChange>(&change); s && !summary.moved) {
                summary.polygon = s->polygon;
                summary.moved = true;
            } else if (const auto* t = std::get_if<TagChange>(&change); t && summary.polygon == 0) {
                summary.polygon = t->polygon;
            }
    // The tags set on it: the text each had before the step, and the last it was given.
    for (const AppliedChanges& part : step.parts) {
        for (const AppliedChanges::Replaced& replaced : part.replaced) {
            const auto* tagged = std::get_if<AppliedChanges::Tagged>(&replaced);
            if (tagged == nullptr || Mesh::IdAt(tagged->place) != summary.polygon) continue;
            const auto known = std::find_if(summary.tags.begin(), summary.tags.end(),
                                            [&](const StepSummary::TagSet& set) { return set.tag == tagged->tag; });
            if (known == summary.tags.end()) summary.tags.push_back({tagged->tag, tagged->was, {}});
        }
        for (const Change& change : part.changes)
            if (const auto* t = std::get_if<TagChange>(&change); t && t->polygon == summary.polygon)
                for (StepSummary::TagSet& set : summary.tags)
                    if (set.tag == t->tag) set.after = t->text;
    }
    return summary;
}

}  // namespace

void Host::KeepStep(int input, AppliedChanges applied) {
    Step step{input, {}};
    step.parts.push_back(std::move(applied));
    lastApplied_ = SummaryOf(step);
    AppliedChanges& kept = step.parts.back();
    if (!kept.alters) return;
    ++version_;
    // The rest of a step whose first edit ended earlier: a drop's freed points, say.
    if (!done_.empty() && done_.back().input == input) {
        done_.back().parts.push_back(std::move(kept));
        return;
    }
    undone_.clear();
    done_.push_back(std::move(step));
}

void Host::TakeTurn(Turn turn) {
    std::vector<Step>& from = turn == Turn::Undo ? done_ : undone_;
    std::vector<Step>& to = turn == Turn::Undo ? undone_ : done_;
    if (from.empty()) return;
    Step step = std::move(from.back());
    from.pop_back();
    Mesh& mesh = MeshToChange();
    std::unordered_set<PolygonId> lists;
    if (turn == Turn::Undo) {
        for (auto part = step.parts.rbegin(); part != step.parts.rend(); ++part) {
            TakeBack(*part, mesh);
            lists.insert(part->listsSet.begin(), part->listsSet.end());
        }
    } else {
        // Made again from the changes themselves, on the mesh as they first found it.
        for (AppliedChanges& part : step.parts) {
            part = ApplyChanges(std::move(part.changes), mesh, nullptr);
            lists.insert(part.listsSet.begin(), part.listsSet.end());
        }
    }
    MendLayout(mesh, lists);
    ++version_;
    turnDone_ = SummaryOf(step);
    to.push_back(std::move(step));
}

void Host::Log(const std::string& line) const {
    if (log_) log_(line);
}

MeshEdit* HOST_CALL Host::BeginEditEntry(HostWord zero1, HostWord zero2, std::int32_t mode) {
    if (!g_currentHost) StopProgram("beginEdit was called while no command runs");
    return g_currentHost->BeginEdit(zero1, zero2, mode);
}

MeshEdit* Host::BeginEdit(HostWord zero1, HostWord zero2, std::int32_t mode) {
    const int call = Tally(HostOp::BeginEdit);
    const std::string line =
        "beginEdit " + std::to_string(zero1) + " " + std::to_string(zero2) + " " + std::to_string(mode);
    const std::optional<Turn> asked = std::exchange(asked_, std::nullopt);
    if (open_ || RefusesEdit(call)) {
        Log(line + " -> null");
        return nullptr;
    }
    // What the ended edits held is in the mesh, a step of its own: the turn asked for takes the
    // last step back, or makes it again, before the new edit reads the mesh.
    if (asked) TakeTurn(*asked);
    edits_.push_back(std::make_unique<HostEdit>(this, int(edits_.size()) + 1, mesh_));
    HostEdit& edit = *edits_.back();
    // As much room for changes as the edit before used: the edits of one window change alike.
    edit.changes.reserve(lastChanges_);
    edit.inputs.reserve(lastChanges_);
    edit.layout = LayoutOfMesh();
    edit.FillRecord();
    open_ = &edit;
    Log(line + " -> #" + std::to_string(edit.number));
    return &edit.record;
}

}  // namespace modeler
