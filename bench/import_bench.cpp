// Importing a rig of 100 000 or 1 000 000 triangles made by another program, beside what assimp's
// own ReadFile takes on the same file: opening it as the host program does (the import in a child
// process, the scene made a mesh, the answer sent back and taken, the host's mesh made of it)
// should take at most 1.3 times as long as ReadFile alone. Both run in processes of their own
// (ostrod-bench-import), as the host program does, so that both start with memory of their own to
// fill. ImportHere is the import without the child, in this process, to show where time goes.
// The files are made once per run with assimp's exporter, as glTF binary and FBX: a grid on a
// chain of joints, every vertex weighed by the two joints around its height. A session on the 1M
// FBX that writes glb is read against the same session writing mesh JSON.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <assimp/Exporter.hpp>

#include "base/files/output_file.h"
#include "bench/run_program.h"
#include "bench/scratch.h"
#include "formats/import/assimp_import.h"
#include "tests/formats/import/scene_builder.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Squares of two triangles each: 224 x 224 make 100 352 triangles, 707 x 707 make 999 698.
constexpr unsigned kSmallGridSide = 225;
constexpr unsigned kLargeGridSide = 708;
constexpr int kJoints = 24;
constexpr double kImportMinSeconds = 1.0;

struct Format {
    const char* exporter;  // assimp's id for it
    const char* extension;
};
constexpr Format kGlb{"glb2", "glb"};
// ASCII: assimp 5.2 cannot read back the binary FBX its exporter writes.
constexpr Format kFbx{"fbxa", "fbx"};

void MakeRig(import_test::SceneBuilder& scene, unsigned side) {
    std::vector<aiVector3D> vertices;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x) vertices.emplace_back(float(x) / 8, float(y) / 8, 0);
    std::vector<std::vector<unsigned>> faces;
    for (unsigned y = 0; y + 1 < side; ++y) {
        for (unsigned x = 0; x + 1 < side; ++x) {
            const unsigned at = y * side + x;
            faces.push_back({at, at + 1, at + side + 1});
            faces.push_back({at, at + side + 1, at + side});
        }
    }
    const int mesh = scene.Mesh(vertices, faces, "skin");
    scene.Show(scene.Node("body"), mesh);
    // The skin: each vertex weighed by the two joints its height lies between, the grid's height
    // spread over the chain, as a character's skin blends at its joints.
    std::vector<std::vector<std::pair<unsigned, float>>> weights(kJoints);
    const float top = float(side - 1) / 8;
    for (unsigned v = 0; v < vertices.size(); ++v) {
        const float along = vertices[v].y / top * float(kJoints - 1);
        const unsigned below = std::min(unsigned(along), unsigned(kJoints - 2));
        const float share = along - float(below);
        weights[below].emplace_back(v, 1 - share);
        if (share > 0) weights[below + 1].emplace_back(v, share);
    }
    // Each joint bound where it stands, one above the other.
    int joint = import_test::SceneBuilder::kRoot;
    for (int j = 0; j < kJoints; ++j) {
        joint = scene.Node("joint" + std::to_string(j), joint, {0, j == 0 ? 0.0f : 1.0f, 0});
        aiBone* bone = scene.Bone(mesh, "joint" + std::to_string(j));
        import_test::SceneBuilder::BindAt(bone, {0, float(j), 0});
        import_test::SceneBuilder::Weigh(bone, weights[std::size_t(j)]);
    }
}

// The rig in that format, made on first use; empty when the exporter failed, why in error.
std::string RigFile(const Format& format, unsigned side, std::string& error) {
    std::string path = Files().Path("rig-" + std::to_string(side) + "." + format.extension);
    if (fs::exists(path)) return path;
    import_test::SceneBuilder scene;
    MakeRig(scene, side);
    Assimp::Exporter exporter;
    if (exporter.Export(&scene.Scene(), format.exporter, path) != aiReturn_SUCCESS) {
        error = std::string("assimp could not export the rig: ") + exporter.GetErrorString();
        return "";
    }
    return path;
}

// ReadFile and the import on the rig file in turns, a round running each once in its own
// ostrod-bench-import process (which goes first changes from round to round), so that what else
// runs on the machine weighs on both alike: each one's figure is the median of its rounds, its
// peak memory the largest.
void Rounds(benchmark::State& state, Format format, unsigned side) {
    std::string error;
    const std::string path = RigFile(format, side, error);
    if (path.empty()) return state.SkipWithError(error.c_str());
    constexpr const char* kModes[] = {"readfile", "open"};
    std::vector<double> took[2];
    double peaks[2] = {0, 0};
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t turn = 0; turn < 2; ++turn) {
            const std::size_t mode = (turn + round) % 2;
            const auto start = std::chrono::steady_clock::now();
            const double peak = RunMeasured("ostrod-bench-import", {kModes[mode], path});
            if (peak < 0) return state.SkipWithError("ostrod-bench-import did not exit with status 0");
            took[mode].push_back(MillisecondsSince(start));
            peaks[mode] = std::max(peaks[mode], peak);
        }
        ++round;
    }
    state.counters["readfile_ms"] = Median(took[0]);
    state.counters["import_ms"] = Median(took[1]);
    state.counters["readfile_peak_MB"] = peaks[0];
    state.counters["import_peak_MB"] = peaks[1];
}

// A rigger's session on the rig file: opened, the window closed at once, the rig written as mesh
// JSON, and the same written as glb, in turns, each in its own ostrod-host process; the glb's
// session should take at most 1.3 times the mesh JSON's. Each figure is the median of its rounds.
void GltfSessionRounds(benchmark::State& state, Format format, unsigned side) {
    std::string error;
    const std::string path = RigFile(format, side, error);
    if (path.empty()) return state.SkipWithError(error.c_str());
    const std::string script = Files().Path("close.script");
    files::WriteWholeFile(script, "close\n");
    constexpr const char* kOuts[] = {"json", "glb"};
    std::vector<double> took[2];
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t turn = 0; turn < 2; ++turn) {
            const std::size_t out = (turn + round) % 2;
            const auto start = std::chrono::steady_clock::now();
            const std::string written = Files().Path(std::string("session-out.") + kOuts[out]);
            if (RunHost({path, "--script", script, "--out", written}) < 0)
                return state.SkipWithError("ostrod-host did not exit with status 0");
            took[out].push_back(MillisecondsSince(start));
        }
        ++round;
    }
    state.counters["json_ms"] = Median(took[0]);
    state.counters["glb_ms"] = Median(took[1]);
}

// The import without the child: where the time goes when it is not assimp's.
void ImportHere(benchmark::State& state, Format format, unsigned side) {
    std::string error;
    const std::string path = RigFile(format, side, error);
    if (path.empty()) return state.SkipWithError(error.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(importer::ImportHere(path));
}

void Timed(benchmark::internal::Benchmark* b) {
    b->UseRealTime()->MinTime(kImportMinSeconds)->Unit(benchmark::kMillisecond);
}

// The rounds of a size: a 1M FBX round is some three seconds.
void SmallRounds(benchmark::internal::Benchmark* b) { b->UseRealTime()->Iterations(15)->Unit(benchmark::kMillisecond); }
void LargeRounds(benchmark::internal::Benchmark* b) { b->UseRealTime()->Iterations(7)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK_CAPTURE(Rounds, glb, kGlb, kSmallGridSide)->Name("Imports/glb-100k-triangles")->Apply(SmallRounds);
BENCHMARK_CAPTURE(ImportHere, glb, kGlb, kSmallGridSide)->Name("ImportHere/glb-100k-triangles")->Apply(Timed);
BENCHMARK_CAPTURE(Rounds, fbx, kFbx, kSmallGridSide)->Name("Imports/fbx-100k-triangles")->Apply(SmallRounds);
BENCHMARK_CAPTURE(ImportHere, fbx, kFbx, kSmallGridSide)->Name("ImportHere/fbx-100k-triangles")->Apply(Timed);
BENCHMARK_CAPTURE(Rounds, glb1M, kGlb, kLargeGridSide)->Name("Imports/glb-1M-triangles")->Apply(LargeRounds);
BENCHMARK_CAPTURE(Rounds, fbx1M, kFbx, kLargeGridSide)->Name("Imports/fbx-1M-triangles")->Apply(LargeRounds);
BENCHMARK_CAPTURE(GltfSessionRounds, fbx1M, kFbx, kLargeGridSide)
    ->Name("GltfSessions/fbx-1M-triangles")
    ->Apply(LargeRounds);

}  // namespace bench
