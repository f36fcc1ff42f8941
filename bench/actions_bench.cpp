// Every user action of the tree window, on every size, and the floors beside them: one pass over
// the mesh of each kind through the stand-in host (a scan that reads what every record hands out),
// the same scans with callbacks that read nothing and a plain loop over a vector for the host's own
// calls to be read against, and a bare walk of the pane's read callbacks for the toolkit's row
// reading.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <vector>

#include "bench/session.h"
#include "plugin/hierarchy/free_points.h"
#include "plugin/hierarchy/reparent.h"
#include "plugin/window/item_event.h"
#include "tests/support/activation.h"

namespace bench {
namespace {

constexpr double kActionMinSeconds = 0.2;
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

// What any scan that uses the polygons reads of each: its type, its point count and its points.
std::int32_t HOST_CALL ReadPolygon(void* data, const PolygonInfo* polygon) {
    std::uint32_t read = polygon->type;
    for (std::int32_t i = 0; i < polygon->pointCount; ++i) read += polygon->points[i];
    *static_cast<std::uint32_t*>(data) += read;
    return 0;
}
std::int32_t HOST_CALL ReadPoint(void* data, const PointInfo* point) {
    *static_cast<std::uint32_t*>(data) += point->id;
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

// One scan of an edit of the mesh, timed; scan makes it and answers what the scan answered.
void TimeScans(benchmark::State& state, const std::function<std::int32_t(MeshEdit*)>& scan) {
    modeler::Host host(MeshOf(state).mesh);
    const modeler::Host::Scope scope(host);
    MeshEdit* edit = host.Context()->beginEdit(0, 0, kEditModeActivation);
    for (auto _ : state) benchmark::DoNotOptimize(scan(edit));
    edit->endEdit(edit->state, 0, 0);
}

void ScanPolygons(benchmark::State& state) {
    TimeScans(state, [](MeshEdit* edit) { return edit->scanPolygons(edit->state, NoPolygon, nullptr, kScanSelector); });
}

void ScanPoints(benchmark::State& state) {
    TimeScans(state, [](MeshEdit* edit) { return edit->scanPoints(edit->state, NoPoint, nullptr, kScanSelector); });
}

// One pass over the mesh: every record read, as an action's scan reads it.
void ReadPolygons(benchmark::State& state) {
    std::uint32_t read = 0;
    TimeScans(state,
              [&](MeshEdit* edit) { return edit->scanPolygons(edit->state, ReadPolygon, &read, kScanSelector); });
    benchmark::DoNotOptimize(read);
}

void ReadPoints(benchmark::State& state) {
    std::uint32_t read = 0;
    TimeScans(state, [&](MeshEdit* edit) { return edit->scanPoints(edit->state, ReadPoint, &read, kScanSelector); });
    benchmark::DoNotOptimize(read);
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
    const TreePaneCallbacks& pane = *kx::InspectPane(tree->treePane)->callbacks;  // the table the pane reads with
    for (auto _ : state) WalkRows(pane, tree, nullptr, pane.itemChildCount(tree, nullptr));
}

// ---- actions -----------------------------------------------------------------------------------

// The whole activation with the window closed at its first pump: edit, window, both build passes,
// the first read of every row, teardown.
void Build(benchmark::State& state) {
    modeler::Host host(MeshOf(state).mesh);
    kx::Reset();
    for (auto _ : state) benchmark::DoNotOptimize(test_support::RunActivation(host));
    kx::Reset();
    SetNeed(state, kBuildNeed, 1);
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
    SetNeed(state, kBuildNeed, 1);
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
    SetNeed(state, kBuildNeed, 1);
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
    SetNeed(state, kBuildNeed, 1);
}

// A detach and an attach of the now top-level leaf undo each other; each benchmark times its half.
void DetachCycle(benchmark::State& state, bool timeDetach) {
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
    SetNeed(state, kBuildNeed + kFreePointNeed, 1);
}

void AttachTopLevel(benchmark::State& state) { DetachCycle(state, false); }
void Detach(benchmark::State& state) { DetachCycle(state, true); }

// The free-point pass alone, through one edit, on a mesh where every point is used.
void TimeFreePointPass(benchmark::State& state, const BenchMesh& mesh) {
    modeler::Host host(mesh.mesh);
    const modeler::Host::Scope scope(host);
    MeshEdit* edit = host.Context()->beginEdit(0, 0, kEditModeLater);
    for (auto _ : state) FreePointsRemove(edit);
    edit->endEdit(edit->state, 0, 0);
    SetNeed(state, kFreePointNeed, 0);
}

void FreePointPass(benchmark::State& state) { TimeFreePointPass(state, MeshOf(state)); }

// The same on the model with its triangles in no order: the pass at its slowest, every point
// looked for through a table.
void FreePointPassInNoOrder(benchmark::State& state) {
    TimeFreePointPass(state, MeshOfSize(Ostrods(state), Others(state), ModelOrder::Scrambled));
}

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

}  // namespace

BENCHMARK(PlainLoop)->Apply(Floor);
BENCHMARK(ScanPolygons)->Apply(Floor);
BENCHMARK(ScanPoints)->Apply(Floor);
BENCHMARK(ReadPolygons)->Apply(Floor);
BENCHMARK(ReadPoints)->Apply(Floor);
BENCHMARK(RowWalk)->Apply(Floor);
BENCHMARK(Build)->Apply(Action);
BENCHMARK(ReadRows)->Apply(Action);
BENCHMARK(Refresh)->Apply(Action);
BENCHMARK(AttachLeaf)->Apply(Action);
BENCHMARK(AttachSubtree)->Apply(Action);
BENCHMARK(AttachTopLevel)->Apply(Action);
BENCHMARK(Detach)->Apply(Action);
BENCHMARK(FreePointPass)->Apply(Action);
BENCHMARK(FreePointPassInNoOrder)->Apply(Action);
BENCHMARK(Rename)->Apply(Action);

}  // namespace bench
