// Loading and saving mesh files, and the host program as a whole: process start to exit on the
// humanoid example, and its peak memory on the largest mesh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/run_program.h"
#include "bench/scratch.h"
#include "bench/session.h"
#include "platform/files/output_file.h"
#include "platform/modeler/mesh_file.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr double kFileMinSeconds = 0.2;
constexpr double kProgramMinSeconds = 1.0;
constexpr int kLargestOstrods = 1000;
constexpr int kLargestOthers = 100000;
// A refresh and an attach, so that the peak covers the edits a session makes and not only the
// mesh being read and written.
constexpr const char* kLargeScript = "click 0\ndrag \"Ostrod 1000\" onto \"Ostrod 1\"\nclose\n";

std::string MeshFileOfSize(int ostrods, int others) {
    const std::string path = Files().Path("mesh-" + std::to_string(ostrods) + "-" + std::to_string(others) + ".json");
    if (!fs::exists(path)) modeler::WriteMeshFile(MeshOfSize(ostrods, others).mesh, path);
    return path;
}

std::string MeshFileOf(const benchmark::State& state) {
    return MeshFileOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void Load(benchmark::State& state) {
    const std::string path = MeshFileOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(modeler::ReadMeshFile(path));
    state.counters["bytes"] = double(fs::file_size(path));
}

void Save(benchmark::State& state) {
    const BenchMesh& mesh = MeshOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = Files().Path("saved.json");
    for (auto _ : state) modeler::WriteMeshFile(mesh.mesh, path);
}

void HostProgram(benchmark::State& state, const std::vector<std::string>& arguments) {
    double peak = 0;
    for (auto _ : state) {
        peak = RunHost(arguments);
        if (peak < 0) {
            state.SkipWithError("ostrod-host did not exit with status 0");
            return;
        }
    }
    state.counters["peak_MB"] = peak;
}

const std::string kSourceDir = OSTROD_SOURCE_DIR;

void HumanoidClosed(benchmark::State& state) { HostProgram(state, {kSourceDir + "/examples/humanoid.json"}); }

void HumanoidDemo(benchmark::State& state) {
    HostProgram(state, {kSourceDir + "/examples/humanoid.json", "--script", kSourceDir + "/examples/demo.script",
                        "--out", Files().Path("humanoid-out.json")});
}

void LargestMesh(benchmark::State& state) {
    const std::string script = Files().Path("large.script");
    files::WriteWholeFile(script, kLargeScript);
    HostProgram(state, {MeshFileOfSize(kLargestOstrods, kLargestOthers), "--script", script, "--out",
                        Files().Path("large-out.json")});
}

void Sized(benchmark::internal::Benchmark* b) {
    EverySize(b);
    b->MinTime(kFileMinSeconds);
}

}  // namespace

BENCHMARK(Load)->Apply(Sized);
BENCHMARK(Save)->Apply(Sized);
BENCHMARK(HumanoidClosed)
    ->Name("HostProgram/humanoid")
    ->UseRealTime()
    ->MinTime(kProgramMinSeconds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HumanoidDemo)
    ->Name("HostProgram/humanoid-demo")
    ->UseRealTime()
    ->MinTime(kProgramMinSeconds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LargestMesh)
    ->Name("HostProgram/ostrods:1000/polygons:100000")
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace bench
