#include "standins/modeler/host.h"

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

bool Host::MeshChanged() const {
    if (meshAltered_) return true;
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
    if (open_ || RefusesEdit(call)) {
        Log(line + " -> null");
        return nullptr;
    }
    edits_.push_back(std::make_unique<HostEdit>(this, int(edits_.size()) + 1, mesh_));
    HostEdit& edit = *edits_.back();
    edit.layout = LayoutOfMesh();
    edit.FillRecord();
    open_ = &edit;
    Log(line + " -> #" + std::to_string(edit.number));
    return &edit.record;
}

}  // namespace modeler
