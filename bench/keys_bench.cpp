// The tree window's keys on rigs of 100,000 Ostrods, every row open, timed from the terminal's
// side: the host program runs at a pseudo-terminal of 120 by 40, and the keys are typed into it as
// a terminal sends them. A run types a key (or a short group of keys) over and over after the
// setting-up keys and ends with `q`; the same setting-up and `q` alone is run beside it, and the
// difference over the keys typed is the time a key takes, from the key read to the screen
// painted. The keys are typed as fast as the program takes them, so the terminal may be written
// a screen less often than it is painted (ncurses skips the writing while keys wait); every key
// is handled and painted all the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_mesh.h"
#include "bench/run_program.h"
#include "bench/scratch.h"
#include "bench/terminal_run.h"
#include "formats/meshjson/mesh_file.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr int kRigOstrods = 100000;
constexpr int kRounds = 5;
// A run types its keys for about this long, and at least and at most so many groups of them.
constexpr double kTypingMs = 800;
constexpr int kFewestGroups = 4;
constexpr int kMostGroups = 3000;
// The budgets: what one key may take from key to painted screen.
constexpr double kScreenBudgetMs = 16;
constexpr double kTreeBudgetMs = 50;

struct Rig {
    const char* name;
    RigShape shape;
};
constexpr Rig kRigs[] = {{"chain", RigShape::Chain}, {"ternary", RigShape::Ternary}, {"wide", RigShape::Wide}};

// A key, or a group of keys that goes round (Left then Right), typed after the setting-up keys;
// `perGroup` is how many of its keys the figure is for (a drop's `m`, Home and `p` are one drop).
struct KeyCase {
    const char* name;
    std::string setup;
    std::string group;
    int perGroup;
    double budgetMs;
};

std::vector<KeyCase> KeyCases() {
    using namespace keys;
    // The fourth row dropped onto the second: on each rig an Ostrod that moves, under another.
    const std::string drop = std::string("m") + kUp + kUp + "p";
    const std::string toDrop = std::string(kDown) + kDown + kDown;
    return {
        {"down", "", kDown, 1, kScreenBudgetMs},
        {"up", kEnd, kUp, 1, kScreenBudgetMs},
        {"page-down", "", kPageDown, 1, kScreenBudgetMs},
        {"page-up", kEnd, kPageUp, 1, kScreenBudgetMs},
        {"end-home", "", std::string(kEnd) + kHome, 2, kScreenBudgetMs},
        {"fold-unfold", "", std::string(kLeft) + kRight, 2, kScreenBudgetMs},
        {"wheel", "", WheelDown(10, 6), 1, kScreenBudgetMs},
        {"branch", "", "-*", 2, kTreeBudgetMs},
        {"find-next", std::string("/Ostrod 99999") + kEnter, "n", 1, kTreeBudgetMs},
        {"refresh", "", " ", 1, kTreeBudgetMs},
        {"rename", "", std::string(kEnter) + "x" + kEnter, 1, kTreeBudgetMs},
        {"drop", toDrop, drop, 1, kTreeBudgetMs},
        {"undo-redo", toDrop + drop, std::string("u") + kRedo, 2, kTreeBudgetMs},
    };
}

std::string RigFile(const Rig& rig) {
    std::string path = Files().Path(std::string("rig-") + rig.name + ".json");
    if (!fs::exists(path)) meshjson::WriteMeshFile(MakeRig(rig.shape, kRigOstrods), path);
    return path;
}

// Milliseconds from the first key to the exit, or a negative number when the run failed.
double Typed(const std::string& rig, const std::string& keys) {
    const std::optional<double> ms = RunAtTerminal({{rig, "--out", "/dev/null"}, keys + "q"});
    return ms ? *ms : -1;
}

std::string Repeated(const std::string& group, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += group;
    return keys;
}

void KeyRounds(benchmark::State& state, const Rig& rig) {
    const std::string mesh = RigFile(rig);
    const std::vector<KeyCase> cases = KeyCases();
    std::vector<int> groups(cases.size(), kFewestGroups);
    std::vector<std::vector<double>> perKey(cases.size());
    bool sized = false;
    for (auto _ : state) {
        std::map<std::string, double> base;
        for (const KeyCase& c : cases) {
            if (base.contains(c.setup)) continue;
            base[c.setup] = Typed(mesh, c.setup);
            if (base[c.setup] < 0) return state.SkipWithError("ostrod-host did not exit with status 0");
        }
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const KeyCase& c = cases[i];
            const double ms = Typed(mesh, c.setup + Repeated(c.group, groups[i]));
            if (ms < 0) return state.SkipWithError("ostrod-host did not exit with status 0");
            const double each = std::max(0.0, ms - base[c.setup]) / (groups[i] * c.perGroup);
            // The first round only tells how many keys make a run long enough to read.
            if (!sized) {
                const double perGroup = std::max(0.01, each * c.perGroup);
                groups[i] = std::clamp(static_cast<int>(kTypingMs / perGroup), kFewestGroups, kMostGroups);
                continue;
            }
            perKey[i].push_back(each);
        }
        sized = true;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        state.counters[std::string(cases[i].name) + "_ms"] = Median(perKey[i]);
        state.counters[std::string(cases[i].name) + "_budget_ms"] = cases[i].budgetMs;
    }
}

const bool kKeysRegistered = [] {
    for (const Rig& rig : kRigs) {
        benchmark::RegisterBenchmark((std::string("Keys/") + rig.name).c_str(),
                                     [&rig](benchmark::State& state) { KeyRounds(state, rig); })
            ->Iterations(kRounds + 1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace bench
