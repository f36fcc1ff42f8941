#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "app/exit_status.h"

namespace app {
namespace {

constexpr const char* kDefaultModule = "OstrodTree.p";
constexpr int kMostCalls = std::numeric_limits<int>::max();

}  // namespace

std::string ProgramFolder() {
#if defined(_WIN32)
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path().string();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
#endif
}

std::variant<Options, int> ParseOptions(int argc, char** argv) {
    Options options;
    options.module = (std::filesystem::path(ProgramFolder()) / kDefaultModule).string();
    std::vector<int> refused;
    std::vector<int> nullPolygons, failCreatePoints;
    CLI::App cli{"Runs the OstrodTree command of a module on a mesh file, with the stand-in host and toolkit."};
    // Paths under wine begin with a slash too: never read them as /option.
    cli.allow_windows_style_options(false);
    cli.add_option("MESH", options.mesh, "the mesh file (JSON)")->required();
    cli.add_option("--module", options.module, "the module to load (default: OstrodTree.p beside this program)");
    cli.add_option("--script", options.script, "take the toolkit's input from FILE (-: standard input)");
    cli.add_option("--out", options.out, "after the command, write the mesh to FILE");
    cli.add_option("--svg", options.svg, "after the command, draw the skeleton as an SVG picture into FILE");
    cli.add_option("--refuse-edit", refused, "refuse those beginEdit calls (counted from 1)")
        ->delimiter(',')
        ->check(CLI::Range(1, kMostCalls));
    cli.add_option("--null-polygon", nullPolygons, "those queryPolygon calls (counted from 1) answer null")
        ->delimiter(',')
        ->check(CLI::Range(1, kMostCalls));
    cli.add_option("--fail-create-point", failCreatePoints, "those createPoint calls (counted from 1) answer 0")
        ->delimiter(',')
        ->check(CLI::Range(1, kMostCalls));
    cli.add_option("--fail-toolkit", options.failToolkit, "the K-th failable toolkit operation raises a failure")
        ->check(CLI::Range(1L, long(kMostCalls)));
    cli.add_flag("--retry", options.retry, "a raised failure is retried (CkptPropogate answers nonzero)");
    cli.add_option("--log", options.log, "write one line per host call made by the module to FILE");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(cli.help().c_str(), stdout);
        return kExitDone;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "ostrod-host: %s\n", error.what());
        std::fprintf(stderr, "Run with --help for the options.\n");
        return kExitBadInput;
    }
    options.refuseEdits.insert(refused.begin(), refused.end());
    options.nullPolygons.insert(nullPolygons.begin(), nullPolygons.end());
    options.failCreatePoints.insert(failCreatePoints.begin(), failCreatePoints.end());
    return options;
}

}  // namespace app
