// Importing a rig of 100 000 triangles made by another program, beside what assimp's own
// ReadFile takes on the same file: opening it as the host program does (the import in a child
// process, the scene made a mesh, the answer sent back and taken, the host's mesh made of it)
// should take at most twice as long as ReadFile alone. Both run in processes of their own
// (ostrod-bench-import), as the host program does, so that both start with memory of their own to
// fill. ImportHere is the import without the child, in this process, to show where time goes.
// The files are made once per run with assimp's exporter, as glTF binary and FBX: a skinned grid
// on a chain of joints.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <assimp/Exporter.hpp>

#include "bench/run_program.h"
#include "bench/scratch.h"
#include "platform/importer/assimp_import.h"
#include "tests/import/scene_builder.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kGridSide = 225;  // 224 x 224 squares, two triangles each: 100 352 triangles
constexpr int kJoints = 24;
constexpr double kImportMinSeconds = 1.0;

struct Format {
    const char* exporter;  // assimp's id for it
    const char* extension;
};
constexpr Format kGlb{"glb2", "glb"};
// ASCII: assimp 5.2 cannot read back the binary FBX its exporter writes.
constexpr Format kFbx{"fbxa", "fbx"};

void MakeRig(import_test::SceneBuilder& scene) {
    std::vector<aiVector3D> vertices;
    for (unsigned y = 0; y < kGridSide; ++y)
        for (unsigned x = 0; x < kGridSide; ++x) vertices.emplace_back(float(x) / 8, float(y) / 8, 0);
    std::vector<std::vector<unsigned>> faces;
    for (unsigned y = 0; y + 1 < kGridSide; ++y) {
        for (unsigned x = 0; x + 1 < kGridSide; ++x) {
            const unsigned at = y * kGridSide + x;
            faces.push_back({at, at + 1, at + kGridSide + 1});
            faces.push_back({at, at + kGridSide + 1, at + kGridSide});
        }
    }
    const int mesh = scene.Mesh(vertices, faces, "skin");
    scene.Show(scene.Node("body"), mesh);
    // Each joint bound where it stands, one above the other.
    int joint = import_test::SceneBuilder::kRoot;
    for (int j = 0; j < kJoints; ++j) {
        joint = scene.Node("joint" + std::to_string(j), joint, {0, j == 0 ? 0.0f : 1.0f, 0});
        import_test::SceneBuilder::BindAt(scene.Bone(mesh, "joint" + std::to_string(j)), {0, float(j), 0});
    }
}

// The rig in that format, made on first use; empty when the exporter failed, why in error.
std::string RigFile(const Format& format, std::string& error) {
    const std::string path = Files().Path(std::string("rig.") + format.extension);
    if (fs::exists(path)) return path;
    import_test::SceneBuilder scene;
    MakeRig(scene);
    Assimp::Exporter exporter;
    if (exporter.Export(&scene.Scene(), format.exporter, path) != aiReturn_SUCCESS) {
        error = std::string("assimp could not export the rig: ") + exporter.GetErrorString();
        return "";
    }
    return path;
}

// ostrod-bench-import in that mode on the rig file, each iteration a run of its own; the peak
// memory of the last run.
void Run(benchmark::State& state, Format format, const char* mode) {
    std::string error;
    const std::string path = RigFile(format, error);
    if (path.empty()) return state.SkipWithError(error.c_str());
    double peak = 0;
    for (auto _ : state) {
        peak = RunMeasured("ostrod-bench-import", {mode, path});
        if (peak < 0) return state.SkipWithError("ostrod-bench-import did not exit with status 0");
    }
    state.counters["peak_MB"] = peak;
}

void ReadFile(benchmark::State& state, Format format) { Run(state, format, "readfile"); }
void Import(benchmark::State& state, Format format) { Run(state, format, "open"); }

// The import without the child: where the time goes when it is not assimp's.
void ImportHere(benchmark::State& state, Format format) {
    std::string error;
    const std::string path = RigFile(format, error);
    if (path.empty()) return state.SkipWithError(error.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(importer::ImportHere(path));
}

void Timed(benchmark::internal::Benchmark* b) {
    b->UseRealTime()->MinTime(kImportMinSeconds)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(ReadFile, glb, kGlb)->Name("ReadFile/glb-100k-triangles")->Apply(Timed);
BENCHMARK_CAPTURE(Import, glb, kGlb)->Name("Import/glb-100k-triangles")->Apply(Timed);
BENCHMARK_CAPTURE(ImportHere, glb, kGlb)->Name("ImportHere/glb-100k-triangles")->Apply(Timed);
BENCHMARK_CAPTURE(ReadFile, fbx, kFbx)->Name("ReadFile/fbx-100k-triangles")->Apply(Timed);
BENCHMARK_CAPTURE(Import, fbx, kFbx)->Name("Import/fbx-100k-triangles")->Apply(Timed);
BENCHMARK_CAPTURE(ImportHere, fbx, kFbx)->Name("ImportHere/fbx-100k-triangles")->Apply(Timed);

}  // namespace bench
