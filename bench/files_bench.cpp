// Loading and saving mesh files, and the host program as a whole: process start to exit on the
// humanoid example, its peak memory on the largest mesh, and sessions on characters of 100k and 1M
// triangles read against the session that only opens and closes the window; the characters'
// files read, parsed, formatted and saved on their own, against their bytes, and the 1M character
// saved as glb against its mesh JSON.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/files/input_file.h"
#include "base/files/output_file.h"
#include "bench/run_program.h"
#include "bench/scratch.h"
#include "bench/session.h"
#include "formats/gltf/gltf_export.h"
#include "formats/meshjson/mesh_file.h"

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
    std::string path = Files().Path("mesh-" + std::to_string(ostrods) + "-" + std::to_string(others) + ".json");
    if (!fs::exists(path)) meshjson::WriteMeshFile(MeshOfSize(ostrods, others).mesh, path);
    return path;
}

std::string MeshFileOf(const benchmark::State& state) {
    return MeshFileOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void Load(benchmark::State& state) {
    const std::string path = MeshFileOf(state);
    for (auto _ : state) benchmark::DoNotOptimize(meshjson::ReadMeshFile(path));
    state.counters["bytes"] = double(fs::file_size(path));
}

void Save(benchmark::State& state) {
    const BenchMesh& mesh = MeshOfSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = Files().Path("saved.json");
    for (auto _ : state) meshjson::WriteMeshFile(mesh.mesh, path);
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

// One use of the window on the character, as a user makes it: the file loaded, the window opened,
// at most one action, the window closed and the file saved.
struct CharacterSession {
    const char* name;
    std::string script;
};

std::vector<CharacterSession> CharacterSessions(int rig) {
    const std::string limbEnd = "\"Ostrod " + std::to_string(rig) + "\"";
    return {
        {"open-close", "close\n"},
        {"refresh", "click 0\nclose\n"},
        {"detach", "drag " + limbEnd + " top\nclose\n"},
        {"attach-top-level", "drag \"" + std::string(kPropName) + "\" onto " + limbEnd + "\nclose\n"},
    };
}

struct Character {
    int rig;
    int triangles;
    const char* name;      // of its size, in the benchmarks' names
    bool escaped = false;  // the prop's name holds a control character, which the file writes escaped
};
constexpr Character kCharacters[] = {
    {60, 100'000, "rig60-100k"}, {300, 100'000, "rig300-100k"}, {300, 1'000'000, "rig300-1M"}};
// The 1M character whose file has one escape ("Prop\u0001"), read against the one without.
constexpr Character kEscapedCharacter{300, 1'000'000, "rig300-1M-escaped", true};

std::string CharacterFile(const Character& character) {
    std::string path = Files().Path(std::string("character-") + character.name + ".json");
    if (fs::exists(path)) return path;
    modeler::Mesh mesh = MakeCharacter(character.rig, character.triangles);
    if (character.escaped)
        mesh.SetPolygonTag(mesh.Polygons().size() - 1, TagMake("BONE"), std::string(kPropName) + "\x01");
    meshjson::WriteMeshFile(mesh, path);
    return path;
}

// A whole process varies by a tenth and more from run to run on a busy machine. The sessions of a
// character run in turns, a round running each once, so that what else runs on the machine weighs
// on all of them alike; a session's figure is the median of its rounds, and its peak memory the
// largest.
constexpr int kSessionRounds = 9;

void CharacterRounds(benchmark::State& state, const Character& character) {
    const std::string mesh = CharacterFile(character);
    const std::vector<CharacterSession> sessions = CharacterSessions(character.rig);
    std::vector<std::string> scripts;
    for (const CharacterSession& session : sessions) {
        scripts.push_back(Files().Path(std::string("character-") + character.name + "-" + session.name + ".script"));
        files::WriteWholeFile(scripts.back(), session.script);
    }
    std::vector<std::vector<double>> took(sessions.size());
    std::vector<double> peaks(sessions.size(), 0);
    for (auto _ : state) {
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double runPeak = RunHost({mesh, "--script", scripts[i], "--out", Files().Path("character-out.json")});
            if (runPeak < 0) {
                state.SkipWithError("ostrod-host did not exit with status 0");
                return;
            }
            took[i].push_back(MillisecondsSince(start));
            peaks[i] = std::max(peaks[i], runPeak);
        }
    }
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        state.counters[std::string(sessions[i].name) + "_ms"] = Median(took[i]);
        state.counters[std::string(sessions[i].name) + "_peak_MB"] = peaks[i];
    }
    state.counters["peak_MB"] = *std::max_element(peaks.begin(), peaks.end());
    state.counters["file_MB"] = double(fs::file_size(mesh)) / 1e6;
}

// The character's file on its own, in this process: read from the disk, parsed from memory (the
// text as it was read, as the program parses it), formatted into memory, saved to the disk; each
// against the file's bytes.
void CharacterLoad(benchmark::State& state, const Character& character) {
    const std::string path = CharacterFile(character);
    for (auto _ : state) benchmark::DoNotOptimize(meshjson::ReadMeshFile(path));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(path)));
}

void CharacterParse(benchmark::State& state, const Character& character) {
    const std::string path = CharacterFile(character);
    const std::string text = files::ReadInputFile(path, path);
    for (auto _ : state) benchmark::DoNotOptimize(meshjson::ParseMeshText(text, path));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void CharacterFormat(benchmark::State& state, const Character& character) {
    const modeler::Mesh mesh = meshjson::ReadMeshFile(CharacterFile(character));
    std::size_t bytes = 0;
    for (auto _ : state) bytes = meshjson::FormatMesh(mesh).size();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void CharacterSave(benchmark::State& state, const Character& character) {
    const std::string source = CharacterFile(character);
    const modeler::Mesh mesh = meshjson::ReadMeshFile(source);
    const std::string path = Files().Path("character-saved.json");
    for (auto _ : state) meshjson::WriteMeshFile(mesh, path);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(path)));
}

// The 1M character written as mesh JSON and as binary glTF, skinned as a character from another tool
// is, in turns, a round writing each once; and the glb of the same body without weight maps, every
// point then bound to the Ostrod nearest to it. Each figure is the median of its rounds.
constexpr int kSaveRounds = 7;
void GltfSaveRounds(benchmark::State& state, const Character& character) {
    const modeler::Mesh skinned = MakeSkinnedCharacter(character.rig, character.triangles);
    const modeler::Mesh bare = MakeCharacter(character.rig, character.triangles);
    const std::string json = Files().Path("character-saved.json"), glb = Files().Path("character-saved.glb");
    // As the host program writes its output: the document, then the buffer's bytes.
    const auto writeGlb = [&glb](const modeler::Mesh& mesh) {
        const gltf::GltfFile file = gltf::ExportGltf(mesh, gltf::Container::Binary);
        files::OutputFile out(glb);
        out.Open();
        out.Write(file.document);
        out.Write(file.buffer);
        out.Commit();
    };
    const std::function<void()> saves[] = {
        [&] { meshjson::WriteMeshFile(skinned, json); },
        [&] { writeGlb(skinned); },
        [&] { writeGlb(bare); },
    };
    constexpr const char* kNames[] = {"json", "glb", "glb_unweighted"};
    std::vector<double> took[std::size(saves)];
    double bytes[std::size(saves)] = {};
    for (auto _ : state) {
        for (std::size_t i = 0; i < std::size(saves); ++i) {
            const auto start = std::chrono::steady_clock::now();
            saves[i]();
            took[i].push_back(MillisecondsSince(start));
            bytes[i] = double(fs::file_size(i == 0 ? json : glb));
        }
    }
    for (std::size_t i = 0; i < std::size(saves); ++i) {
        state.counters[std::string(kNames[i]) + "_ms"] = Median(took[i]);
        state.counters[std::string(kNames[i]) + "_MB"] = bytes[i] / 1e6;
    }
}

// Registered at start-up, since their names carry the character's size.
const bool kCharacterRegistered = [] {
    using Step = void (*)(benchmark::State&, const Character&);
    constexpr std::pair<const char*, Step> kFileSteps[] = {
        {"CharacterLoad", CharacterLoad},
        {"CharacterParse", CharacterParse},
        {"CharacterFormat", CharacterFormat},
        {"CharacterSave", CharacterSave},
    };
    for (const Character& character : kCharacters) {
        if (character.rig != 300) continue;
        for (const auto& [name, step] : kFileSteps) {
            benchmark::RegisterBenchmark((std::string(name) + "/" + character.name).c_str(),
                                         [step = step, &character](benchmark::State& state) { step(state, character); })
                ->MinTime(kFileMinSeconds)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const auto& [name, step] : {kFileSteps[0], kFileSteps[1]}) {
        benchmark::RegisterBenchmark((std::string(name) + "/" + kEscapedCharacter.name).c_str(),
                                     [step = step](benchmark::State& state) { step(state, kEscapedCharacter); })
            ->MinTime(kFileMinSeconds)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const Character& character : kCharacters) {
        if (character.triangles != 1'000'000) continue;
        benchmark::RegisterBenchmark((std::string("GltfSaves/") + character.name).c_str(),
                                     [&character](benchmark::State& state) { GltfSaveRounds(state, character); })
            ->Iterations(kSaveRounds)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const Character& character : kCharacters) {
        benchmark::RegisterBenchmark((std::string("Sessions/") + character.name).c_str(),
                                     [&character](benchmark::State& state) { CharacterRounds(state, character); })
            ->Iterations(kSessionRounds)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// The window opened and closed on a chain of kDeepChain Ostrods, each below the one before, and on as
// many Ostrods unlinked, in turns; each figure is the median of its rounds. A depth costs about
// what as many Ostrods side by side cost, or the chain's figure tells.
constexpr int kDeepChain = 100000;
constexpr int kDepthRounds = 7;
struct DepthMesh {
    const char* name;
    bool chained;
};
constexpr std::array<DepthMesh, 2> kDepthMeshes{{{"unlinked", false}, {"chain", true}}};

void DepthRounds(benchmark::State& state) {
    const std::string script = Files().Path("close.script");
    files::WriteWholeFile(script, "close\n");
    std::vector<std::string> meshes;
    for (const DepthMesh& kind : kDepthMeshes) {
        meshes.push_back(Files().Path(std::string(kind.name) + "-" + std::to_string(kDeepChain) + ".json"));
        if (!fs::exists(meshes.back()))
            meshjson::WriteMeshFile(MakeOstrodLine(kDeepChain, kind.chained), meshes.back());
    }
    std::vector<std::vector<double>> took(kDepthMeshes.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < kDepthMeshes.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (RunHost({meshes[i], "--script", script}) < 0) {
                state.SkipWithError("ostrod-host did not exit with status 0");
                return;
            }
            took[i].push_back(MillisecondsSince(start));
        }
    }
    for (std::size_t i = 0; i < kDepthMeshes.size(); ++i) {
        std::sort(took[i].begin(), took[i].end());
        state.counters[std::string(kDepthMeshes[i].name) + "_ms"] = took[i][took[i].size() / 2];
    }
}

// The host program's peak against the size of its input, on the inputs that take the most memory
// for their size: a script of nothing but `close` lines, and a mesh file of Ostrods with 4,000
// tags each (what a byte of text makes the most of in the mesh). Each about 50 MB.
constexpr std::size_t kInputPeakBytes = 50'000'000;
constexpr int kTagsPerOstrod = 4000;

std::string TagsMeshFile() {
    std::string path = Files().Path("tags-mesh.json");
    if (fs::exists(path)) return path;
    std::string tags;
    for (int tag = 0; tag < kTagsPerOstrod; ++tag) {
        const std::string code{char('A' + tag / 26 / 26 % 26), char('A' + tag / 26 % 26), char('A' + tag % 26), 'X'};
        tags += std::string(tag == 0 ? "" : ", ") + "\"" + code + "\": \"x\"";
    }
    const std::size_t perOstrod = tags.size() + 60;
    const int ostrods = int(kInputPeakBytes / perOstrod);
    std::string points, polygons;
    for (int i = 0; i <= ostrods; ++i) points += std::string(i == 0 ? "" : ", ") + "[0, " + std::to_string(i) + ", 0]";
    for (int i = 0; i < ostrods; ++i)
        polygons += std::string(i == 0 ? "" : ",\n") + "{\"type\": \"BONE\", \"points\": [" + std::to_string(i) + ", " +
                    std::to_string(i + 1) + "], \"tags\": {" + tags + "}}";
    files::WriteWholeFile(path, "{\"points\": [" + points + "],\n\"polygons\": [\n" + polygons + "\n]}\n");
    return path;
}

void InputPeak(benchmark::State& state, const std::string& input, const std::vector<std::string>& arguments) {
    HostProgram(state, arguments);
    state.counters["file_MB"] = double(fs::file_size(input)) / 1e6;
}

void CloseScriptPeak(benchmark::State& state) {
    const std::string script = Files().Path("close-lines.script");
    if (!fs::exists(script)) {
        std::string lines;
        for (std::size_t i = 0; i < kInputPeakBytes / 6; ++i) lines += "close\n";
        files::WriteWholeFile(script, lines);
    }
    InputPeak(state, script, {kSourceDir + "/examples/humanoid.json", "--script", script});
}

void TagsMeshPeak(benchmark::State& state) {
    const std::string mesh = TagsMeshFile();
    InputPeak(state, mesh, {mesh, "--out", Files().Path("tags-out.json")});
}

void Sized(benchmark::internal::Benchmark* b) {
    EverySize(b);
    b->MinTime(kFileMinSeconds);
}

}  // namespace

BENCHMARK(Load)->Apply(Sized);
BENCHMARK(CloseScriptPeak)->Name("InputPeak/close-script")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TagsMeshPeak)->Name("InputPeak/tags-mesh")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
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
BENCHMARK(DepthRounds)
    ->Name("Depth/" + std::to_string(kDeepChain))
    ->Iterations(kDepthRounds)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LargestMesh)
    ->Name("HostProgram/ostrods:1000/polygons:100000")
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace bench
