// The host program's command line.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <variant>

namespace app {

struct Options {
    std::string mesh;
    std::string module;                 // default: OstrodTree.p beside the program
    std::optional<std::string> script;  // "-": standard input
    std::optional<std::string> out;
    std::optional<std::string> svg;  // a picture of the skeleton after the command
    std::optional<std::string> log;
    std::set<int> refuseEdits;  // beginEdit calls, counted from 1
    long failToolkit = 0;       // 0: no failure injected
    bool retry = false;

    // Host faults: the queryPolygon calls that answer null and the createPoint calls that make no
    // point, each counted from 1.
    std::set<int> nullPolygons;
    std::set<int> failCreatePoints;
};

// The options, or the exit status to end with at once (help shown, or bad options reported).
std::variant<Options, int> ParseOptions(int argc, char** argv);

// The folder the running program lies in.
std::string ProgramFolder();

}  // namespace app
