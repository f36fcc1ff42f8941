// Every user action of the tree window, on every size, and the floors beside them: a bare scan of
// each kind through the stand-in host, a plain loop over a vector for the host's scan to be read
// against, and a bare walk of the pane's read callbacks for the toolkit's row reading.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/session.h"
#include "plugin/hierarchy/reparent.h"
#include "plugin/window/item_event.h"
#include "tests/support/activation.h"

namespace bench {
namespace {

constexpr double kActionMinSeconds = 0.2;
// The free-point pass takes up to half a second a run: enough runs to steady its figure.
constexpr double kFreePointMinSeconds = 1.0;
constexpr double kFloorMinSeconds = 0.2;
constexpr int kRenameColumn = 0;
constexpr int kDoubleClick = 2;
constexpr int kSingleClick = 1;

int Ostrods(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
int Others(const benchmark::State& state) { return static_cast<int>(state.range(1)); }
const BenchMesh& MeshOf(const benchmark::State& state) { return MeshOfSize(Ostrods(state), Others(state)); }

std::int32_t HOST_CALL NoPolygon(void*, const PolygonInfo* polygon) {
    benchmark::DoNotOptimize(polygon);
    return 0;
}
std::int32_t HOST_CALL NoPoint(void*, const PointInfo* point) {
    benchmark::DoNotOptimize(point);
    return 0;
}

// ---- floors ------------------------------------------------------------------------------------

// What a scan cannot beat: a loop over records already laid out, calling through a pointer the
// compiler cannot see through.
void PlainLoop(benchmark::State& state) {
    std::vector<PolygonInfo> records;
    for (const modeler::Polygon& polygon : MeshOf(state).mesh.Polygons()) {
        PolygonInfo info{};
        info.id = polygon.id;
        info.pointCount = static_cast<std::int32_t>(polygon.points.size());
        info.points = polygon.points.data();
        info.type = polygon.type;
        records.push_back(info);
    }
    PolygonScanFn callback = NoPolygon;
    for (auto _ : state) {
        benchmark::DoNotOptimize(callback);
        for (const PolygonInfo& info : records) {
            if (callback(nullptr, &info) != 0) break;
        }
    }
}

void ScanPolygons(benchmark::State& state) {
    modeler::Host host(MeshOf(state).mesh);
    const modeler::Host::Scope scope(host);
    MeshEdit* edit = host.Context()->beginEdit(0, 0, kEditModeActivation);
    for (auto _ : state) benchmark::DoNotOptimize(edit->scanPolygons(edit->state, NoPolygon, nullptr, kScanSelector));
    edit->endEdit(edit->state, 0, 0);
}

// A whole scan with the free-point pass's callback, for a point no polygon uses.
void ScanUsesPoint(benchmark::State& state) {
    modeler::Host host(MeshOf(state).mesh);
    const modeler::Host::Scope scope(host);
    MeshEdit* edit = host.Context()->beginEdit(0, 0, kEditModeActivation);
    for (auto _ : state)
        benchmark::DoNotOptimize(edit->scanPolygons(edit->state, PolygonUsesPoint, WordOfPoint(0), kScanSelector));
    edit->endEdit(edit->state, 0, 0);
}

void ScanPoints(benchmark::State& state) {
    modeler::Host host(MeshOf(state).mesh);
    const modeler::Host::Scope scope(host);
    MeshEdit* edit = host.Context()->beginEdit(0, 0, kEditModeActivation);
    for (auto _ : state) benchmark::DoNotOptimize(edit->scanPoints(edit->state, NoPoint, nullptr, kScanSelector));
    edit->endEdit(edit->state, 0, 0);
}

// Every callback the pane calls for a full read, in its order, keeping nothing.
void WalkRows(const TreePaneCallbacks& pane, TreeWindow* tree, void* parent, std::int32_t count) {
    for (std::int32_t index = 0; index < count; ++index) {
        void* item = pane.itemChildAt(tree, parent, index);
        if (item == nullptr) return;
        benchmark::DoNotOptimize(std::strlen(pane.itemText(tree, item, 0)));
        benchmark::DoNotOptimize(std::strlen(pane.itemText(tree, item, 1)));
        const bool open = pane.itemIsOpen(tree, item) != 0;
        const std::int32_t children = pane.itemChildCount(tree, item);
        if (open && children > 0) WalkRows(pane, tree, item, children);
    }
}

void RowWalk(benchmark::State& state) {
    Session session(MeshOf(state));
    TreeWindow* tree = session.Tree();
    const TreePaneCallbacks& pane = TreePaneCallbackTable;
    for (auto _ : state) WalkRows(pane, tree, nullptr, pane.itemChildCount(tree, nullptr));
}

// Pass 2 of the build looks every polygon up in the hierarchy; a polygon that has no node costs a
// walk of every node. Polygon id 0 is never a node.
void NodeWalk(benchmark::State& state) {
    Session session(MeshOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(NodeFind(session.Tree(), 0, nullptr));
}

// ---- actions -----------------------------------------------------------------------------------

// The whole activation with the window closed at its first pump: edit, window, both build passes,
// the first read of every row, teardown.
void Build(benchmark::State& state) {
    modeler::Host host(MeshOf(state).mesh);
    kx::Reset();
    for (auto _ : state) benchmark::DoNotOptimize(test_support::RunActivation(host));
    kx::Reset();
    SetNeed(state, BuildNeed(host.GetMesh()), 1);
}

void ReadRows(benchmark::State& state) {
    Session session(MeshOf(state));
    for (auto _ : state) TreePaneUpdate(session.Tree()->treePane);
    SetNeed(state, {}, 1);
}

void Refresh(benchmark::State& state) {
    const BenchMesh& mesh = MeshOf(state);
    Session session(mesh);
    for (auto _ : state) session.Click(mesh.ostrods.front(), 0, kSingleClick);
    SetNeed(state, BuildNeed(session.Host().GetMesh()), 1);
}

// Each drop is an attach that keeps the state cycling: onto the root, then back where it was.
void AttachLeaf(benchmark::State& state) {
    const BenchMesh& mesh = MeshOf(state);
    Session session(mesh);
    const PolygonId leaf = mesh.ostrods.back();
    const PolygonId home = session.ParentOf(leaf);
    bool atHome = true;
    for (auto _ : state) {
        session.Drop(leaf, atHome ? mesh.ostrods.front() : home);
        atHome = !atHome;
    }
    SetNeed(state, BuildNeed(session.Host().GetMesh()), 1);
}

void AttachSubtree(benchmark::State& state) {
    const BenchMesh& mesh = MeshOf(state);
    // The first chain and, to carry it, the last Ostrod of another chain.
    if (mesh.chainHeads.size() < 2) {
        state.SkipWithError("left out: the skeleton has no second chain to carry a 50-Ostrod subtree");
        return;
    }
    Session session(mesh);
    const PolygonId head = mesh.chainHeads.front();
    bool atHome = true;
    for (auto _ : state) {
        session.Drop(head, atHome ? mesh.ostrods.back() : mesh.ostrods.front());
        atHome = !atHome;
    }
    SetNeed(state, BuildNeed(session.Host().GetMesh()), 1);
}

// A detach and an attach of the now top-level leaf undo each other; each benchmark times its half.
void DetachCycle(benchmark::State& state, bool timeDetach) {
    if (!FreePointPassFits(Others(state))) {
        state.SkipWithError("left out: the free-point pass takes well over a few seconds here");
        return;
    }
    const BenchMesh& mesh = MeshOf(state);
    Session session(mesh);
    const PolygonId leaf = mesh.ostrods.back();
    const PolygonId home = session.ParentOf(leaf);
    for (auto _ : state) {
        if (!timeDetach) state.PauseTiming();
        session.Drop(leaf, 0);
        if (!timeDetach) state.ResumeTiming();
        if (timeDetach) state.PauseTiming();
        session.Drop(leaf, home);
        if (timeDetach) state.ResumeTiming();
    }
    const modeler::Mesh& now = session.Host().GetMesh();
    SetNeed(state, BuildNeed(now) + FreePointNeed(now), 1);
}

void AttachTopLevel(benchmark::State& state) { DetachCycle(state, false); }
void Detach(benchmark::State& state) { DetachCycle(state, true); }

// Answers every rename dialog with a new name and OK.
class RenameInput : public kx::InputSource {
public:
    std::optional<kx::Input> Next(WObjHandle) override {
        kx::Input input;
        input.kind = typed_ ? kx::Input::Kind::PressButton : kx::Input::Kind::Type;
        input.text = "Renamed";
        typed_ = !typed_;
        return input;
    }

private:
    bool typed_ = false;
};

void Rename(benchmark::State& state) {
    const BenchMesh& mesh = MeshOf(state);
    Session session(mesh);
    RenameInput input;
    kx::SetInputSource(&input);
    for (auto _ : state) session.Click(mesh.ostrods.back(), kRenameColumn, kDoubleClick);
    kx::SetInputSource(nullptr);
    SetNeed(state, {}, 1);
}

void Floor(benchmark::internal::Benchmark* b) {
    EverySize(b);
    b->MinTime(kFloorMinSeconds);
}

void Action(benchmark::internal::Benchmark* b) {
    EverySize(b);
    b->MinTime(kActionMinSeconds);
}

void FreePointAction(benchmark::internal::Benchmark* b) {
    EverySize(b);
    b->MinTime(kFreePointMinSeconds);
}

}  // namespace

BENCHMARK(PlainLoop)->Apply(Floor);
BENCHMARK(ScanPolygons)->Apply(Floor);
BENCHMARK(ScanPoints)->Apply(Floor);
BENCHMARK(ScanUsesPoint)->Apply(Floor);
BENCHMARK(RowWalk)->Apply(Floor);
BENCHMARK(NodeWalk)->Apply(Floor);
BENCHMARK(Build)->Apply(Action);
BENCHMARK(ReadRows)->Apply(Action);
BENCHMARK(Refresh)->Apply(Action);
BENCHMARK(AttachLeaf)->Apply(Action);
BENCHMARK(AttachSubtree)->Apply(Action);
BENCHMARK(AttachTopLevel)->Apply(FreePointAction);
BENCHMARK(Detach)->Apply(FreePointAction);
BENCHMARK(Rename)->Apply(Action);

}  // namespace bench
