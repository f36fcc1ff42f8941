// The stand-in host: holds a mesh and grants mesh edits on it through a CommandContext, keeping
// the promises the module relies on, and lets tests count, log and refuse the module's calls.
//
// Rules of an edit:
// - One edit at a time: a beginEdit while an edit is open answers null.
// - An edit reads the mesh as it stood when the edit began: scans, queryPoint, queryPolygon and
//   getPolygonTag never see the edit's own changes. queryPoint of a point the edit created
//   answers its creation position.
// - Changes are recorded and applied in call order by endEdit.
// - A point removed while a polygon still uses it (when the edit ends) is removed, and taken out
//   of every such polygon too, so the mesh stays whole and can be written; because the module
//   only ever removes points no polygon uses, each such case is also recorded as a fault, which
//   the host program reports as a failed run. Changes naming a point or polygon the mesh does not
//   have are skipped and recorded as faults the same way, and so are a movePoint or createPoint
//   at a position that is not finite (createPoint then answers 0).
// - A call on an edit after its endEdit stops the program with a message. Ended edits stay
//   allocated until the host goes, so such a call is caught rather than read freed memory.
//
// Undo and redo, as deep as the host lives. A step is what the changes of one user input did to
// the mesh, whichever edits carried them there (a rename waits in the open edit until that edit
// ends; a drop ends the edit with its moves and leaves the points it frees to be removed by the
// next). The program running the host says where each input begins (BeginInput). A step keeps what
// changed, not a copy of the mesh (host_changes.h). Undo is asked for, and done when the module
// next begins an edit: the module ends its edit first, so what that edit held has reached the mesh
// and become a step, and the new edit then reads the mesh with the step taken back. A new step
// after an undo drops the steps that could be made again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "plugin/abi/mesh_edit.h"
#include "standins/mesh/mesh.h"
#include "standins/modeler/host_changes.h"

namespace modeler {

enum class HostOp {
    BeginEdit,
    EndEdit,
    ScanPoints,
    ScanPolygons,
    QueryPoint,
    QueryPolygon,
    CreatePoint,
    RemovePoint,
    MovePoint,
    SetPolygonPoints,
    SetPolygonTag,
    GetPolygonTag,
};
constexpr std::size_t kHostOpCount = std::size_t(HostOp::GetPolygonTag) + 1;
const char* HostOpName(HostOp op);

struct HostEdit;  // one edit granted by the host
struct Step;      // what one user input's changes did to the mesh

enum class Turn { Undo, Redo };

// What a step did, as the program tells it: the polygon it concerns (the one a drop gave new points,
// else the first it tagged), and the tags it set on that polygon, each with its text before (none
// when the polygon had no such tag) and after.
struct StepSummary {
    struct TagSet {
        TagType tag = 0;
        std::optional<std::string> before;
        std::string after;
    };
    int input = 0;  // the user input that made it, from 1 (0: before any)
    PolygonId polygon = 0;
    bool moved = false;  // it gave the polygon new points
    std::vector<TagSet> tags;
};

// What a queryPolygon call answered: the polygon asked for, and the number of points of the record
// handed back (none for a null answer).
struct PolygonAnswer {
    PolygonId id = 0;
    std::optional<std::int32_t> pointCount;
};

// The polygons as scans hand them out: one record a polygon, in scan order, each pointing at its
// point list where the mesh holds it, so that a scan is a plain walk over records.
struct PolygonLayout {
    std::vector<PolygonInfo> records;
};

class Host {
public:
    explicit Host(Mesh mesh = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // beginEdit comes without its context, so it reaches the host that is current: the one whose
    // Scope is innermost.
    class Scope {
    public:
        explicit Scope(Host& host);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Host* previous_;
    };

    CommandContext* Context() { return &context_; }
    const Mesh& GetMesh() const { return *mesh_; }

    int Count(HostOp op) const { return counts_[std::size_t(op)]; }
    // One line per call, as it is made.
    void SetLog(std::function<void(const std::string&)> sink) { log_ = std::move(sink); }
    // Call numbers count that operation's calls from 1.
    void RefuseEdits(std::set<int> calls) { refusedEdits_ = std::move(calls); }
    void NullPolygons(std::set<PolygonId> ids) { nullPolygons_ = std::move(ids); }
    void NullPolygonAtCalls(std::set<int> calls) { nullPolygonCalls_ = std::move(calls); }
    void FailCreatePointAtCalls(std::set<int> calls) { failedCreates_ = std::move(calls); }

    // The number (#n in the log, from 1) of the edit now open, or 0.
    int OpenEdit() const;
    // Whether the mesh differs from the one the host was given, counting the changes the open
    // edit holds as if it ended now. A change that sets what is already there does not count; a
    // change undone by a later one still does.
    bool MeshChanged() const;
    // Misuse that did not stop the program, in the order it happened.
    const std::vector<std::string>& Faults() const { return faults_; }
    // What the queryPolygon call of that number (from 1, as Count counts them) answered, while it
    // is one of the last kKeptAnswers; none for an older call or one not made yet.
    static constexpr int kKeptAnswers = 4;
    std::optional<PolygonAnswer> AnswerOfQuery(int call) const;

    // ---- undo and redo ----
    // A user input begins: the changes made from now on, until the next begins, are one step.
    void BeginInput() { ++input_; }
    // Whether there is a step to take back: one that reached the mesh, or changes the open edit
    // holds that make it differ.
    bool CanUndo() const;
    // Whether there is a step taken back to make again, with nothing in the open edit that would
    // drop it.
    bool CanRedo() const;
    // Asks for the last step to be taken back, or the last one taken back to be made again, when
    // the next edit is granted. Answers false, asking nothing, when there is none.
    bool Ask(Turn turn);
    // What the last edit granted did for what was asked, once: the step it took back or made
    // again; nullopt when nothing was asked, or the edit was refused (the request is dropped).
    std::optional<StepSummary> TakeTurnDone();
    // What the changes of an input that reached the mesh last did, whether or not they made it
    // differ (a drop onto the Ostrod's own parent moves nothing, and is no step).
    const std::optional<StepSummary>& LastApplied() const { return lastApplied_; }
    // The input that began last, from 1; 0 before the first.
    int Input() const { return input_; }
    // Counts every change of the mesh (an edit that changed it ending, an undo, a redo), for those
    // who keep what they made of it.
    std::uint64_t MeshVersion() const { return version_; }

private:
    friend struct HostEdit;
    static MeshEdit* HOST_CALL BeginEditEntry(HostWord zero1, HostWord zero2, std::int32_t mode);
    MeshEdit* BeginEdit(HostWord zero1, HostWord zero2, std::int32_t mode);
    int Tally(HostOp op) { return ++counts_[std::size_t(op)]; }
    // The faults asked for, by the operation's call number.
    bool RefusesEdit(int call) const;
    bool AnswersNull(PolygonId id, int call) const;
    bool FailsCreate(int call) const;
    void KeepAnswer(int call, const PolygonAnswer& answer) {
        answers_[std::size_t(call % kKeptAnswers)] = {call, answer};
    }
    void Log(const std::string& line) const;
    bool Logging() const { return static_cast<bool>(log_); }
    Mesh& MeshToChange();
    // The polygons' layout, kept for the mesh it was laid out for.
    void KeepLayout(const Mesh* mesh, std::shared_ptr<PolygonLayout> layout);
    std::shared_ptr<const PolygonLayout> LayoutOfMesh() const;
    // After an edit changed the point lists of those polygons of mesh.
    void MendLayout(const Mesh& mesh, const std::unordered_set<PolygonId>& changed);
    // An ended edit's changes made by one input reached the mesh: the step they make, or add to.
    void KeepStep(int input, AppliedChanges applied);
    void TakeTurn(Turn turn);
    bool OpenEditAlters() const;

    // Shared with the open edit as the state it reads, so that beginning an edit copies nothing;
    // copied only if a snapshot is still held when an edit's changes are applied.
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<PolygonLayout> layout_;
    const Mesh* layoutMesh_ = nullptr;  // the mesh layout_ was laid out for
    CommandContext context_{};
    std::vector<std::unique_ptr<HostEdit>> edits_;
    HostEdit* open_ = nullptr;
    std::array<int, kHostOpCount> counts_{};
    std::function<void(const std::string&)> log_;
    std::set<int> refusedEdits_;
    std::set<PolygonId> nullPolygons_;
    std::set<int> nullPolygonCalls_;
    std::set<int> failedCreates_;
    std::vector<std::string> faults_;
    std::array<std::pair<int, PolygonAnswer>, kKeptAnswers> answers_{};  // by call number modulo
    int input_ = 0;
    std::vector<Step> done_;    // the steps that reached the mesh, the last last
    std::vector<Step> undone_;  // those taken back, the last taken back last
    std::optional<Turn> asked_;
    std::optional<StepSummary> turnDone_;
    std::optional<StepSummary> lastApplied_;
    std::uint64_t version_ = 0;
    std::size_t lastChanges_ = 0;  // how many changes the last edit ended held
};

struct Step {
    int input = 0;
    std::vector<AppliedChanges> parts;  // as the edits that carried them ended, in order
};

}  // namespace modeler
