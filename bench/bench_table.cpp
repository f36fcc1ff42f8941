// ostrod-bench-table FILE: the benchmarks' JSON as a table, each action beside its floor. The
// floor of an action is what it cannot avoid (the counters polygon_scans, point_scans and
// row_walks) times one pass over the mesh of that kind (a scan reading every record it is handed)
// or a bare walk of the rows, on the same mesh; the ratio is the figure over it. The last column
// reads each action against one polygon scan and one point scan of the same mesh,
// whose goal at 1,000 Ostrods on 100k polygons is 4 at most; a character session (the median of
// its rounds) is read against the session that only opens and closes the window, whose goal is 1.1
// at most, and that session against its own goal in milliseconds and peak memory. The characters'
// files on their own are read in MB/s of their bytes. The window opened and closed on a deep chain
// is read against the same on as many Ostrods unlinked, whose goal is 1.5 at most. The 1M character
// saved as glb is read against its mesh JSON's save (goal 1 at most), and a session on an FBX rig
// that writes glb against the one that writes mesh JSON (goal 1.3 at most).
// The undo of a drop on a character is read against the drop, whose time it should be about. Each
// key of the tree window, typed at a terminal on rigs of 100,000 Ostrods, is read against its
// budget from key to painted screen.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

constexpr double kLoadSaveGoalMs = 1000;  // "well under a second"
constexpr double kHumanoidGoalMs = 50;
constexpr double kPeakMemoryGoalMb = 100;
// The host program's peak on the inputs that take the most memory for their size, against the
// input's size: at most this many times.
constexpr double kInputPeakGoalTimes = 12;
constexpr double kScanBudgetGoal = 4;
constexpr const char* kScanBudgetSize = "1000/100000";  // the size the goal is set at
// Timed to show the slowest case, on a mesh none of the actions above runs on: not held to the goal.
constexpr const char* kSlowestCase = "FreePointPassInNoOrder";
constexpr double kSessionGoal = 1.1;
// The characters' open-and-close, a whole process with the mesh written: at most this long, and at
// most this much memory at its peak, by the body's size: so many MB, or so many times its file.
struct CharacterGoal {
    const char* size;
    double ms;
    double peakMb;
    double peakFileTimes;
};
constexpr CharacterGoal kCharacterGoals[] = {{"100k", 60, 40, 0}, {"1M", 500, 0, 3}};
// Mesh files on their own: MB/s of the file's bytes.
constexpr double kParseGoalMbPerS = 400;
constexpr double kWriteGoalMbPerS = 300;
// A character's file with an escape in a name, read against the same file without.
constexpr const char* kEscapedSuffix = "-escaped";
constexpr double kEscapedGoal = 1.1;
// The sessions a Sessions benchmark reports, the one they are read against first.
constexpr const char* kSessions[] = {"open-close", "refresh", "detach", "attach-top-level"};
// An undo of a drop takes about as long as the drop: at most this many times as long.
constexpr double kUndoGoal = 1.5;
// The keys a Keys benchmark reports, each with its budget, on one rig.
constexpr const char* kKeys[] = {"down",   "up",        "page-down", "page-up", "end-home", "fold-unfold", "wheel",
                                 "branch", "find-next", "refresh",   "rename",  "drop",     "undo-redo"};
constexpr double kDepthGoal = 1.5;
// Writing glTF: the 1M character saved as glb at most as long as its mesh JSON, and a session on an
// FBX rig that writes glb at most 1.3 times the one that writes mesh JSON.
constexpr double kGlbSaveGoal = 1;
constexpr double kGlbSessionGoal = 1.3;
// The meshes a Depth benchmark reports, the one the other is read against first.
constexpr const char* kDepthMeshes[] = {"unlinked", "chain"};
constexpr int kUsageError = 2;

struct Row {
    std::string action;
    std::string size;  // "ostrods/polygons", or the rest of the name
    double ms = 0;
    json counters = json::object();
    std::string error;
};

double Milliseconds(const json& entry) {
    static const std::map<std::string, double> perUnit{{"ns", 1e-6}, {"us", 1e-3}, {"ms", 1}, {"s", 1e3}};
    const auto unit = perUnit.find(entry.value("time_unit", "ns"));
    return entry.value("real_time", 0.0) * (unit != perUnit.end() ? unit->second : 1e-6);
}

// "Build/ostrods:10/polygons:1000/min_time:0.200" -> {"Build", "10/1000"};
// "Sessions/rig60/iterations:7/real_time" -> {"Sessions", "rig60"}.
std::pair<std::string, std::string> Split(const std::string& name) {
    const auto slash = name.find('/');
    std::string action = name.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : name.substr(slash + 1);
    std::string ostrods, polygons, other;
    while (!rest.empty()) {
        const auto next = rest.find('/');
        const std::string part = rest.substr(0, next);
        rest = next == std::string::npos ? "" : rest.substr(next + 1);
        if (part.rfind("ostrods:", 0) == 0) ostrods = part.substr(8);
        else if (part.rfind("polygons:", 0) == 0) polygons = part.substr(9);
        else if (part.find(':') == std::string::npos && part != "real_time" && part != "manual_time")
            other += (other.empty() ? "" : "/") + part;
    }
    return {action, !ostrods.empty() ? ostrods + "/" + polygons : other};
}

double Counter(const Row& row, const char* name) { return row.counters.value(name, 0.0); }

void Print(const std::map<std::pair<std::string, std::string>, Row>& rows,
           const std::vector<std::pair<std::string, std::string>>& order) {
    const auto floorOf = [&](const char* action, const std::string& size) -> std::optional<double> {
        const auto found = rows.find({action, size});
        if (found == rows.end() || !found->second.error.empty()) return std::nullopt;
        return found->second.ms;
    };
    std::printf("%-18s %-22s %11s %11s  %-34s %7s %8s\n", "action", "size", "ms", "floor ms", "needs", "ratio",
                "vs scans");
    for (const auto& key : order) {
        const Row& row = rows.at(key);
        if (!row.error.empty()) {
            std::printf("%-18s %-22s %11s %11s  %s\n", row.action.c_str(), row.size.c_str(), "-", "-",
                        row.error.c_str());
            continue;
        }
        std::string needs;
        std::optional<double> floor;
        std::optional<double> scans;  // one polygon scan and one point scan of the same mesh
        if (row.action == "ScanPolygons") {
            floor = floorOf("PlainLoop", row.size);
            needs = "a plain loop over a vector";
        } else if (row.action == "ReadPolygons" || row.action == "ReadPoints") {
            floor = floorOf(row.action == "ReadPolygons" ? "ScanPolygons" : "ScanPoints", row.size);
            needs = "the same scan, reading nothing";
        } else if (row.counters.contains("row_walks")) {
            const double polygonScans = Counter(row, "polygon_scans");
            const double pointScans = Counter(row, "point_scans");
            const double walks = Counter(row, "row_walks");
            const auto polygon = floorOf("ReadPolygons", row.size);
            const auto point = floorOf("ReadPoints", row.size);
            const auto walk = floorOf("RowWalk", row.size);
            if (polygon && point && walk) {
                floor = polygonScans * *polygon + pointScans * *point + walks * *walk;
                scans = *polygon + *point;
            }
            char text[96];
            std::snprintf(text, sizeof text, "%.0f polygon + %.0f point scans, %.0f read", polygonScans, pointScans,
                          walks);
            needs = text;
        } else if (row.action == "Session" && row.size.ends_with("/open-close")) {
            for (const CharacterGoal& goal : kCharacterGoals) {
                if (!row.size.ends_with(std::string("-") + goal.size + "/open-close")) continue;
                floor = goal.ms;
                const double peak = Counter(row, "peak_MB");
                const double file = Counter(row, "file_MB");
                const double most = goal.peakFileTimes > 0 ? goal.peakFileTimes * file : goal.peakMb;
                char text[96];
                if (goal.peakFileTimes > 0)
                    std::snprintf(text, sizeof text,
                                  "goal: at most %.0f ms; peak %.1f MB (goal %.0fx the %.1f MB file: %.0f)%s", goal.ms,
                                  peak, goal.peakFileTimes, file, most, peak > most ? " >" : "");
                else
                    std::snprintf(text, sizeof text, "goal: at most %.0f ms; peak %.1f MB (goal %.0f)%s", goal.ms, peak,
                                  most, peak > most ? " >" : "");
                needs = text;
            }
        } else if (row.action == "UndoDrop") {
            floor = Counter(row, "drop_ms");
            char text[64];
            std::snprintf(text, sizeof text, "the drop it takes back; goal at most %.1fx", kUndoGoal);
            needs = text;
        } else if (row.action == "Key") {
            floor = Counter(row, "budget_ms");
            needs = "budget: at most " + std::to_string(static_cast<int>(*floor)) + " ms from key to screen";
        } else if (row.action == "Session") {
            const std::string rig = row.size.substr(0, row.size.find('/'));
            floor = floorOf("Session", rig + "/open-close");
            char text[64];
            std::snprintf(text, sizeof text, "goal: at most %.2f x open-close; peak %.1f MB", kSessionGoal,
                          Counter(row, "peak_MB"));
            needs = text;
        } else if (row.action.rfind("Character", 0) == 0 && row.size.ends_with(kEscapedSuffix)) {
            // A file with an escape is read as fast as the same file without.
            floor = floorOf(row.action.c_str(), row.size.substr(0, row.size.size() - std::strlen(kEscapedSuffix)));
            char text[64];
            std::snprintf(text, sizeof text, "%.0f MB/s; goal: at most %.1f x the file without escapes",
                          Counter(row, "bytes_per_second") / 1e6, kEscapedGoal);
            needs = text;
        } else if (row.action.rfind("Character", 0) == 0) {
            const double goal = row.action == "CharacterParse"  ? kParseGoalMbPerS
                                : row.action == "CharacterLoad" ? 0
                                                                : kWriteGoalMbPerS;
            char text[64];
            std::snprintf(
                text, sizeof text, "%.0f MB/s%s", Counter(row, "bytes_per_second") / 1e6,
                goal > 0 ? (Counter(row, "bytes_per_second") / 1e6 >= goal ? " (goal met)" : " (goal missed)") : "");
            needs = text;
        } else if (row.action == "Depth" && !row.size.ends_with(std::string("/") + kDepthMeshes[0])) {
            const std::string ostrods = row.size.substr(0, row.size.find('/'));
            floor = floorOf("Depth", ostrods + "/" + kDepthMeshes[0]);
            char text[64];
            std::snprintf(text, sizeof text, "goal: at most %.2f x %s", kDepthGoal, kDepthMeshes[0]);
            needs = text;
        } else if (row.action == "InputPeak") {
            const double peak = Counter(row, "peak_MB");
            const double file = Counter(row, "file_MB");
            char text[96];
            std::snprintf(text, sizeof text, "peak %.0f MB, %.1fx the %.0f MB input (goal at most %.0fx)%s", peak,
                          peak / file, file, kInputPeakGoalTimes, peak > kInputPeakGoalTimes * file ? " >" : "");
            needs = text;
        } else if (row.action == "SaveGlb" || row.action == "SaveGlbUnweighted") {
            // Without weight maps every point is bound to its nearest Ostrod: shown, held to no goal.
            floor = floorOf("SaveJson", row.size);
            char text[96];
            if (row.action == "SaveGlb")
                std::snprintf(text, sizeof text, "goal: at most %.1fx its mesh JSON; %.1f MB against %.1f MB",
                              kGlbSaveGoal, Counter(row, "file_MB"), Counter(row, "json_MB"));
            else std::snprintf(text, sizeof text, "no maps: each point to its nearest Ostrod");
            needs = text;
        } else if (row.action == "SessionGlb") {
            floor = floorOf("SessionJson", row.size);
            char text[64];
            std::snprintf(text, sizeof text, "goal: at most %.1fx the session to mesh JSON", kGlbSessionGoal);
            needs = text;
        } else if (row.action == "Load" || row.action == "Save") {
            floor = kLoadSaveGoalMs;
            needs = "goal: well under 1 s";
        } else if (row.action == "Import") {
            floor = floorOf("ReadFile", row.size);
            needs = "goal: at most 1.3x assimp's ReadFile";
        } else if (row.action == "HostProgram" && row.size.rfind("humanoid", 0) == 0) {
            floor = kHumanoidGoalMs;
            needs = "goal: under 50 ms";
        }
        // The host program's own runs are held to the peak goal; an import's and ReadFile's peaks
        // are shown beside their times.
        if (row.counters.contains("peak_MB") && row.action != "Session" && row.action != "InputPeak") {
            char text[64];
            const double peak = Counter(row, "peak_MB");
            if (row.action == "HostProgram")
                std::snprintf(text, sizeof text, "%s peak %.1f MB (goal < %.0f)", needs.empty() ? "" : ";", peak,
                              kPeakMemoryGoalMb);
            else std::snprintf(text, sizeof text, "%s peak %.1f MB", needs.empty() ? "" : ";", peak);
            needs += text;
        }
        char floorText[32] = "-";
        char ratio[32] = "-";
        char versusScans[32] = "-";
        if (floor && *floor > 0) {
            std::snprintf(floorText, sizeof floorText, "%.4f", *floor);
            std::snprintf(ratio, sizeof ratio, "%.2f", row.ms / *floor);
        }
        if (scans && *scans > 0) {
            const double times = row.ms / *scans;
            const bool held = row.size == kScanBudgetSize && row.action != kSlowestCase;
            const char* mark = !held ? "" : times > kScanBudgetGoal ? " >4" : " ok";
            std::snprintf(versusScans, sizeof versusScans, "%.2f%s", times, mark);
        }
        if (row.action == "Session" && floor && *floor > 0) {
            // The open-and-close against its goal in milliseconds, every other session against it.
            const double limit = row.size.ends_with("/open-close") ? 1 : kSessionGoal;
            std::snprintf(ratio, sizeof ratio, "%.2f%s", row.ms / *floor, row.ms / *floor > limit ? " >" : "");
        }
        if ((row.action == "SaveGlb" || row.action == "SessionGlb") && floor && *floor > 0) {
            const double goal = row.action == "SaveGlb" ? kGlbSaveGoal : kGlbSessionGoal;
            std::snprintf(ratio, sizeof ratio, "%.2f%s", row.ms / *floor, row.ms / *floor > goal ? " >" : "");
        }
        if (row.action == "UndoDrop" && floor && *floor > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f%s", row.ms / *floor, row.ms / *floor > kUndoGoal ? " >" : "");
        if (row.action == "Key" && floor && *floor > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f%s", row.ms / *floor, row.ms > *floor ? " >" : "");
        if (row.action == "Depth" && floor && *floor > 0) {
            std::snprintf(ratio, sizeof ratio, "%.2f%s", row.ms / *floor, row.ms / *floor > kDepthGoal ? " >1.5" : "");
        }
        std::printf("%-18s %-22s %11.4f %11s  %-34s %7s %8s\n", row.action.c_str(), row.size.c_str(), row.ms, floorText,
                    needs.c_str(), ratio, versusScans);
    }
}

// A benchmark that runs several parts in turns: each part becomes a row of its own, its figure the
// entry's NAME_ms. The row's action is the part's, else the table's, else the benchmark's; its
// size is the benchmark's, with "/NAME" after it where `nameInSize`. Each counter is read from the
// entry's key, a "*" in it standing for the part's name.
struct Part {
    const char* name;
    const char* action = nullptr;
};
struct CounterFrom {
    const char* row;
    const char* entry;
};
struct InTurns {
    const char* benchmark;
    const char* action;
    bool nameInSize;
    std::vector<Part> parts;
    std::vector<CounterFrom> counters;
};

template <std::size_t N>
std::vector<Part> Parts(const char* const (&names)[N]) {
    std::vector<Part> parts;
    for (const char* name : names) parts.push_back({name});
    return parts;
}

const InTurns* InTurnsOf(const std::string& benchmark) {
    static const InTurns kInTurns[] = {
        // The rig's sessions.
        {"Sessions", "Session", true, Parts(kSessions), {{"peak_MB", "*_peak_MB"}, {"file_MB", "file_MB"}}},
        // ReadFile and the import.
        {"Imports", nullptr, false, {{"readfile", "ReadFile"}, {"import", "Import"}}, {{"peak_MB", "*_peak_MB"}}},
        // The character saved as mesh JSON and as glb.
        {"GltfSaves",
         nullptr,
         false,
         {{"json", "SaveJson"}, {"glb", "SaveGlb"}, {"glb_unweighted", "SaveGlbUnweighted"}},
         {{"file_MB", "*_MB"}, {"json_MB", "json_MB"}}},
        // The session writing mesh JSON and writing glb.
        {"GltfSessions", nullptr, false, {{"json", "SessionJson"}, {"glb", "SessionGlb"}}, {}},
        // Every key on one rig, each with its budget.
        {"Keys", "Key", true, Parts(kKeys), {{"budget_ms", "*_budget_ms"}}},
        // The window opened on both meshes.
        {"Depth", nullptr, true, Parts(kDepthMeshes), {}},
    };
    for (const InTurns& turns : kInTurns)
        if (benchmark == turns.benchmark) return &turns;
    return nullptr;
}

Row PartRow(const InTurns& turns, const Part& part, const Row& benchmark, const json& entry) {
    const auto key = [&part](std::string pattern) {
        if (const std::size_t star = pattern.find('*'); star != std::string::npos) pattern.replace(star, 1, part.name);
        return pattern;
    };
    Row row = benchmark;
    if (part.action != nullptr) row.action = part.action;
    else if (turns.action != nullptr) row.action = turns.action;
    if (turns.nameInSize) row.size += std::string("/") + part.name;
    row.ms = entry.value(key("*_ms"), 0.0);
    for (const CounterFrom& counter : turns.counters) row.counters[counter.row] = entry.value(key(counter.entry), 0.0);
    return row;
}

int Table(const char* path) {
    std::ifstream in(path);
    json document = json::parse(in, nullptr, false);
    if (!in || document.is_discarded() || !document.contains("benchmarks")) {
        std::fprintf(stderr, "%s: not the JSON of a benchmark run\n", path);
        return kUsageError;
    }
    std::map<std::pair<std::string, std::string>, Row> rows;
    std::vector<std::pair<std::string, std::string>> order;
    const auto add = [&](const Row& row) {
        const auto key = std::pair{row.action, row.size};
        if (rows.emplace(key, row).second) order.push_back(key);
    };
    for (const json& entry : document["benchmarks"]) {
        if (entry.value("run_type", "iteration") != "iteration") continue;
        Row row;
        std::tie(row.action, row.size) = Split(entry.value("name", ""));
        if (entry.value("error_occurred", false)) row.error = entry.value("error_message", "error");
        row.ms = Milliseconds(entry);
        for (const auto& [key, value] : entry.items()) {
            if (value.is_number() && (key == "polygon_scans" || key == "point_scans" || key == "row_walks" ||
                                      key == "peak_MB" || key == "file_MB" || key == "bytes_per_second"))
                row.counters[key] = value;
        }
        if (const InTurns* turns = InTurnsOf(row.action); turns != nullptr && row.error.empty()) {
            for (const Part& part : turns->parts) add(PartRow(*turns, part, row, entry));
            continue;
        }
        if (row.action == "UndoDrop" && row.error.empty()) {
            // The undo is the row's figure, the drop it took back its floor.
            row.ms = entry.value("undo_ms", 0.0);
            row.counters["drop_ms"] = entry.value("drop_ms", 0.0);
        }
        add(row);
    }
    Print(rows, order);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrod-bench-table BENCH.json\n");
        return kUsageError;
    }
    // A run's JSON whose values are not of the kinds a benchmark writes.
    try {
        return Table(argv[1]);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "%s: not the JSON of a benchmark run: %s\n", argv[1], problem.what());
        return kUsageError;
    }
}
