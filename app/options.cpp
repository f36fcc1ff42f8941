/*
 * Turns the command line into an Options value or an exit status. ParseOptions calls ReadOptions,
 * where CLI11 fills the fields; the count options arrive as plain text and go through PositiveList
 * or PositiveDecimal after the parse has succeeded. A refusal travels as a problems::ProblemError
 * up to ParseOptions, which reports it and adds a pointer to the help. When CLI11 rejects the
 * line, RefuseUnknownOption runs first, so that a misspelt long option is told with a hint and not
 * in CLI11's words.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "app/exit_status.h"
#include "app/say.h"
#include "base/problems/located_problem.h"
#include "base/text/visible_text.h"

namespace app {
namespace {

constexpr const char* kDefaultModule = "OstrodTree.p";
constexpr const char* kTestingGroup = "Testing the plug-in";
#if defined(_WIN32)
constexpr const char* kMeshHelp = "the mesh file: mesh JSON";
#else
constexpr const char* kMeshHelp = "the mesh file: mesh JSON or a model file assimp reads (FBX, glTF, ...)";
#endif
// Counts are handed on as int, so a larger number is refused instead of being narrowed.
constexpr int kMostCalls = std::numeric_limits<int>::max();
// A misspelling this many edits or fewer from an option is taken for it.
constexpr std::size_t kMostEditsForAHint = 2;

// Levenshtein distance kept in a single row: after round i, row[j] is the number of edits from the
// first i characters of a to the first j of b. Each insertion, deletion or replacement costs 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the next column's diagonal, so it is saved before the line below
            // overwrites it.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<std::string> LongNames(const CLI::App& cli) {
    std::vector<std::string> names;
    // CLI11 stores long names without their dashes; they are put back so that the names compare
    // with arguments as typed. Its built-in --help is in the list too.
    for (const CLI::Option* option : cli.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

// Refuses the first argument that looks like an option and is none, naming the option it is
// nearest to.
void RefuseUnknownOption(const CLI::App& cli, int argc, char** argv) {
    const std::vector<std::string> known = LongNames(cli);
    // Returning without a throw means that no unknown long option was found, and the caller then
    // falls back on CLI11's own message.
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // After a bare "--" the arguments are positional, so a dash there is no misspelt option.
        if (argument == "--") return;
        if (!argument.starts_with("--")) continue;
        // The value is cut off before comparing: "--ouy=a.json" is looked up as "--ouy". With no
        // '=' the whole argument is the name.
        const std::string_view name = argument.substr(0, argument.find('='));
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        std::string message = "unknown option " + std::string(name);
        const auto nearest = std::min_element(known.begin(), known.end(), [&](const auto& x, const auto& y) {
            return EditDistance(name, x) < EditDistance(name, y);
        });
        // Two swapped letters cost two edits, so "--otu" still gets "--out" as its hint; a name
        // three or more edits from every option is refused without one.
        if (nearest != known.end() && EditDistance(name, *nearest) <= kMostEditsForAHint)
            message += "; did you mean " + *nearest + "?";
        throw problems::ProblemError(message);
    }
}

constexpr const char* kNotPositive = "is not a positive whole number in plain decimals";

// A count of calls as a person writes it: decimal digits only, no sign, no base prefix, no space,
// at least 1. CLI11 would also take "0x10" and "+3", and let "1,,2" through as "1,2".
std::optional<int> PositiveDecimal(std::string_view text) {
    // The length is bounded before any arithmetic, so the sum below cannot overflow a long long.
    // With a 32-bit int that is ten characters, leading zeros included: "007" gives 7, but eleven
    // digits are refused whatever their value.
    if (text.empty() || text.size() > std::to_string(kMostCalls).size()) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // The length test alone lets through "0" and, with a 32-bit int, "2147483648", which has as
    // many digits as the limit; both stop here.
    if (value < 1 || value > kMostCalls) return std::nullopt;
    return static_cast<int>(value);
}

// "N[,M...]": every item a positive decimal.
std::set<int> PositiveList(const std::string& option, std::string_view text) {
    // A set, so order and repeats do not matter: "3,1,3" gives 1 and 3.
    std::set<int> values;
    for (std::size_t at = 0;;) {
        // With no further comma, find answers npos and min makes it the end of the text. For
        // "4,12" the items are cut at 0 to 1 and at 2 to 4.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::optional<int> value = PositiveDecimal(text.substr(at, comma - at));
        if (!value)
            throw problems::ProblemError(option + ": " + text::QuotedText(text.substr(at, comma - at)) + " in " +
                                         text::QuotedText(text) + " " + kNotPositive);
        values.insert(*value);
        // The end is tested before moving past the comma, so "1," leads to one more round with an
        // empty item, which is refused, as is an empty text.
        if (comma == text.size()) return values;
        at = comma + 1;
    }
}

}  // namespace

// The system is asked for the executable's path because argv[0] may be a bare name or relative to
// the working directory.
std::string ProgramFolder() {
#if defined(_WIN32)
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path().string();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
#endif
}

namespace {

// The options, or nullopt when the help was asked for and shown. Throws problems::ProblemError for
// options that are wrong, in CLI11's words or, for an option that is none, ours.
std::optional<Options> ReadOptions(int argc, char** argv) {
    Options options;
    // Set before the parse: CLI11 overwrites it only when --module is given.
    options.module = (std::filesystem::path(ProgramFolder()) / kDefaultModule).string();
    // Kept as text so that PositiveDecimal, not CLI11's number conversion, decides what a count
    // is; nullopt means the option was not given.
    std::optional<std::string> refused, nullPolygons, failCreatePoints;
    std::optional<std::string> failAt;
    CLI::App cli{"Runs the OstrodTree command of a module on a mesh file, with the stand-in host and toolkit.",
                 kProgram};
    // Paths under wine begin with a slash too: never read them as /option.
    cli.allow_windows_style_options(false);
    cli.add_option("MESH", options.mesh, kMeshHelp)->required()->type_name("");
    cli.add_option("--module", options.module, "the module to load (default: OstrodTree.p beside this program)")
        ->type_name("PATH");
    cli.add_option("--script", options.script, "take the toolkit's input from FILE (-: standard input)")
        ->type_name("FILE");
    cli.add_option("--out", options.out,
                   "after the command, write the mesh to FILE: glTF 2.0 for .glb and .gltf (with its .bin), "
                   "mesh JSON for .json, no extension or another")
        ->type_name("FILE");
    cli.add_option("--svg", options.svg, "after the command, draw the skeleton as an SVG picture into FILE")
        ->type_name("FILE");
    cli.add_option("--log", options.log, "write one line per host call made by the module to FILE")->type_name("FILE");
    // What the tests of the plug-in make the stand-ins do, apart from what a user runs with.
    cli.add_option("--refuse-edit", refused, "refuse those beginEdit calls (counted from 1)")
        ->type_name("N[,M...]")
        ->group(kTestingGroup);
    cli.add_option("--null-polygon", nullPolygons, "those queryPolygon calls (counted from 1) answer null")
        ->type_name("N[,M...]")
        ->group(kTestingGroup);
    cli.add_option("--fail-create-point", failCreatePoints, "those createPoint calls (counted from 1) answer 0")
        ->type_name("N[,M...]")
        ->group(kTestingGroup);
    cli.add_option("--fail-toolkit", failAt, "the K-th failable toolkit operation raises a failure")
        ->type_name("K")
        ->group(kTestingGroup);
    cli.add_flag("--retry", options.retry, "a raised failure is retried (CkptPropogate answers nonzero)")
        ->group(kTestingGroup);
    // CLI::CallForHelp is itself a kind of CLI::ParseError, so its handler has to stand first, or
    // asking for help would be reported as a mistake.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(cli.help().c_str(), stdout);
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        RefuseUnknownOption(cli, argc, argv);
        throw problems::ProblemError(error.what());
    }
    // Checked in this order, so the first wrong list is the one reported. An option that was not
    // given leaves its set empty.
    if (refused) options.refuseEdits = PositiveList("--refuse-edit", *refused);
    if (nullPolygons) options.nullPolygons = PositiveList("--null-polygon", *nullPolygons);
    if (failCreatePoints) options.failCreatePoints = PositiveList("--fail-create-point", *failCreatePoints);
    if (failAt) {
        const std::optional<int> k = PositiveDecimal(*failAt);
        if (!k) throw problems::ProblemError("--fail-toolkit: " + text::QuotedText(*failAt) + " " + kNotPositive);
        // Without the option the field stays 0, which injects no failure; an explicit
        // "--fail-toolkit 0" is refused above, not read as "off".
        options.failToolkit = *k;
    }
    return options;
}

}  // namespace

// Only a ProblemError is turned into a status here; any other exception goes on to the caller.
std::variant<Options, int> ParseOptions(int argc, char** argv) {
    try {
        std::optional<Options> options = ReadOptions(argc, argv);
        if (!options) return kExitDone;
        return std::move(*options);
    } catch (const problems::ProblemError& error) {
        const int status = Report(error.Problem());
        std::fputs("Run with --help for the options.\n", stderr);
        return status;
    }
}

}  // namespace app
