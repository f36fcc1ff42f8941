// A drop on a character and its undo, in turns, each timed apart: the drop as the pane reports it
// (the move, the edit ended and begun, the free points removed, the tree built again), and the
// undo as the program asks for it (the host asked, the window refreshed: its edit ended, the step
// taken back before the next edit is granted, the tree built again). Undoing a drop costs about
// what the drop did.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_mesh.h"
#include "bench/run_program.h"
#include "bench/session.h"
#include "plugin/abi/ostrod_vocabulary.h"

namespace bench {
namespace {

constexpr int kRigOstrods = 300;
constexpr int kSingleClick = 1;

struct Character {
    int triangles;
    const char* name;
};
constexpr Character kCharacters[] = {{100'000, "100k"}, {1'000'000, "1M"}};

const BenchMesh& CharacterOf(const Character& character) {
    static std::vector<std::pair<int, BenchMesh>> made;
    for (const auto& [triangles, mesh] : made)
        if (triangles == character.triangles) return mesh;
    BenchMesh mesh;
    mesh.mesh = MakeCharacter(kRigOstrods, character.triangles);
    return made.emplace_back(character.triangles, std::move(mesh)).second;
}

PolygonId Named(const modeler::Mesh& mesh, const std::string& name) {
    for (const modeler::Polygon& polygon : mesh.Polygons())
        if (const auto tag = polygon.tags.find(kNameTag); tag != polygon.tags.end() && tag->second == name)
            return polygon.id;
    return 0;
}

// `detach`: the limb's last Ostrod dropped at the top level; else the prop attached under it.
void DropAndUndo(benchmark::State& state, const Character& character, bool detach) {
    const BenchMesh& mesh = CharacterOf(character);
    const PolygonId limbEnd = Named(mesh.mesh, "Ostrod " + std::to_string(kRigOstrods));
    const PolygonId prop = Named(mesh.mesh, kPropName);
    const PolygonId root = Named(mesh.mesh, "Ostrod 1");
    Session session(mesh);
    modeler::Host& host = session.Host();
    std::vector<double> drops;
    std::vector<double> undos;
    for (auto _ : state) {
        host.BeginInput();
        const auto dropped = std::chrono::steady_clock::now();
        if (detach) session.Drop(limbEnd, 0);
        else session.Drop(prop, limbEnd);
        drops.push_back(MillisecondsSince(dropped));
        host.BeginInput();
        const auto undone = std::chrono::steady_clock::now();
        if (!host.Ask(modeler::Turn::Undo)) return state.SkipWithError("the drop made no step to take back");
        session.Click(root, 0, kSingleClick);
        undos.push_back(MillisecondsSince(undone));
        state.SetIterationTime((drops.back() + undos.back()) / 1000);
    }
    const double drop = Median(drops);
    const double undo = Median(undos);
    state.counters["drop_ms"] = drop;
    state.counters["undo_ms"] = undo;
}

const bool kUndoRegistered = [] {
    for (const Character& character : kCharacters)
        for (const bool detach : {true, false})
            benchmark::RegisterBenchmark(
                (std::string("UndoDrop/") + character.name + (detach ? "/detach" : "/attach-top-level")).c_str(),
                [&character, detach](benchmark::State& state) { DropAndUndo(state, character, detach); })
                ->Iterations(15)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace bench
