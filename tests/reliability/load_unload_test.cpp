// The built module loaded, started, activated on a small mesh, shut down and unloaded over and
// over in one process: memory and open files must not grow with the cycles.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "formats/meshjson/mesh_file.h"
#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"
#include "standins/modeler/module_loader.h"

namespace reliability {
namespace {

constexpr int kCycles = 100;
// A few cycles first, so that one-time costs (the loader's caches, the sanitizer's first
// allocations) are behind the measurement.
constexpr int kWarmUpCycles = 5;
// Growth allowed over all the cycles: well below what one leaked window per cycle would make.
// Toolkit blocks and windows are checked exactly at every cycle; what grows besides is mostly the
// sanitizers' own keeping for each new load of the module, 30 to 40 kB a cycle, which grows with
// the module's size (code that is linked in but never runs makes it grow too).
constexpr long kRssToleranceKb = 6144;

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int OpenFiles() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr) ++count;
        closedir(folder);
    }
    return count;
}

void Cycle() {
    kx::Reset();
    modeler::Host host(meshjson::ReadMeshFile(OSTROD_EXAMPLES "/humanoid.json"));
    static const kx::ScriptParse script =
        kx::ParseScript("rows\nclick 0\ndouble-click 1 0\ntype \"Renamed\"\npress OK\ndrag 3 top\n", "cycle.script");
    kx::ScriptInput input(script.script, [](std::string_view) {});
    kx::SetInputSource(&input);
    const modeler::Module module(OSTROD_MODULE_FILE);
    const modeler::Host::Scope current(host);
    EXPECT_EQ(module.Activate(host.Context()), 0);
    EXPECT_TRUE(kx::LiveBlocks().empty());
    EXPECT_TRUE(kx::Windows().empty());
    EXPECT_EQ(host.OpenEdit(), 0);
    EXPECT_FALSE(input.Error()) << input.Error()->message;
    kx::SetInputSource(nullptr);
}

TEST(LoadUnload, HundredCyclesLeaveNothingBehind) {
    for (int i = 0; i < kWarmUpCycles; ++i) Cycle();
    const long rssBefore = ResidentKb();
    const int filesBefore = OpenFiles();
    for (int i = 0; i < kCycles && !::testing::Test::HasFailure(); ++i) Cycle();
    const long rssAfter = ResidentKb();
    std::printf("load/unload: %d cycles, VmRSS %ld kB -> %ld kB, %d -> %d open files\n", kCycles, rssBefore, rssAfter,
                filesBefore, OpenFiles());
    EXPECT_EQ(OpenFiles(), filesBefore);
    EXPECT_LE(rssAfter - rssBefore, kRssToleranceKb);
}

}  // namespace
}  // namespace reliability
