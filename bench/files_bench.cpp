// Loading and saving mesh files, and the host program as a whole: process start to exit on the
// humanoid example, and its peak memory on the largest mesh.
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/session.h"
#include "platform/files/output_file.h"
#include "platform/modeler/mesh_file.h"
#include "tests/support/process.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr double kFileMinSeconds = 0.2;
constexpr double kProgramMinSeconds = 1.0;
constexpr double kKilobytesPerMegabyte = 1024.0;
constexpr int kLargestOstrods = 1000;
constexpr int kLargestOthers = 100000;
// A refresh and an attach, so that the peak covers the edits a session makes and not only the
// mesh being read and written.
constexpr const char* kLargeScript = "click 0\ndrag \"Ostrod 1000\" onto \"Ostrod 1\"\nclose\n";

// A folder of this run's files, gone when the run ends.
class Scratch {
public:
    Scratch() : dir_(fs::temp_directory_path() / ("ostrod-bench-" + std::to_string(getpid()))) {
        fs::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    fs::path dir_;
};

Scratch& Files() {
    static Scratch scratch;
    return scratch;
}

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

std::string ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

// Runs ostrod-host through ostrod-bench-peak with its input empty; answers its peak resident size
// in megabytes, or a negative number when it did not exit with status 0.
double RunHost(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{ProgramFolder() + "/ostrod-bench-peak", ProgramFolder() + "/ostrod-host"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const test_support::Outcome run = test_support::RunProgram({.argv = words});
    if (run.status != 0 || run.out.empty()) return -1;
    return std::strtod(run.out.c_str(), nullptr) / kKilobytesPerMegabyte;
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
