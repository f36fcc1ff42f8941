// The PE32 host program, toolkit and module under wine behave as the native build does: for every
// example session, a set of generated ones and drops made to round differently in the x87, the
// same standard output and standard error, exit status, written mesh and host-call log, byte for
// byte. The module is the one this test was built for: the win32 build's own, or clang's.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pe32/rounding_drops.h"
#include "tests/pe32/session_generator.h"
#include "tests/pe32/turned_rig.h"
#include "tests/support/gltf_validator.h"
#include "tests/support/number_texts.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGeneratedSessions = 40;
constexpr std::uint32_t kFirstSeed = 1;
// Kept alive between the runs, so each wine start finds its server ready, and for two minutes
// after the last one ("-p" alone would keep it for ever).
constexpr char kWineServerLinger[] = "-p120";
constexpr int kWineServerAlreadyRunning = 2;  // one is serving the prefix: the runs use that one
// An example script may begin with this comment, followed by the host options it runs with.
constexpr char kOptionsComment[] = "# host options:";
constexpr std::size_t kShownContext = 60;

struct Session {
    std::string name;
    fs::path mesh;
    fs::path script;
    std::vector<std::string> options;
    std::string out = "out.json";  // the name --out writes: its extension says the format
};

struct Outcome {
    int status = 0;
    std::optional<std::string> stdoutText, stderrText, mesh, buffer, log;
};

// Every run of wine uses the prefix under build/, quietly; the user's own is never touched.
const std::map<std::string, std::string> kWineEnvironment = {
    {"WINEPREFIX", OSTROD_WINEPREFIX}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};

// The program under wine's settings, its streams kept in folder as name.out and name.err; run in
// workIn when given.
test_support::Outcome RunKept(std::vector<std::string> argv, const fs::path& folder, const std::string& name,
                              const fs::path& workIn = {}) {
    test_support::Outcome run =
        test_support::RunProgram({.argv = std::move(argv), .folder = workIn, .environment = kWineEnvironment});
    std::ofstream(folder / (name + ".out"), std::ios::binary) << run.out;
    std::ofstream(folder / (name + ".err"), std::ios::binary) << run.err;
    return run;
}

std::optional<std::string> Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> OptionsComment(const fs::path& script) {
    std::ifstream file(script);
    std::vector<std::string> options;
    for (std::string line; std::getline(file, line) && line.starts_with("#");) {
        if (!line.starts_with(kOptionsComment)) continue;
        std::istringstream words(line.substr(sizeof kOptionsComment - 1));
        for (std::string word; words >> word;) options.push_back(word);
    }
    return options;
}

// Points at the first difference, with some text either side, rather than printing both whole.
::testing::AssertionResult SameBytes(const char* what, const std::optional<std::string>& native,
                                     const std::optional<std::string>& wine) {
    if (native == wine) return ::testing::AssertionSuccess();
    if (!native || !wine) {
        return ::testing::AssertionFailure() << what << " written " << (native ? "natively only" : "under wine only");
    }
    std::size_t at = 0;
    while (at < native->size() && at < wine->size() && (*native)[at] == (*wine)[at]) ++at;
    const std::size_t from = at > kShownContext ? at - kShownContext : 0;
    return ::testing::AssertionFailure() << what << " differs at byte " << at << "\n native: ["
                                         << native->substr(from, 2 * kShownContext) << "]\n wine:   ["
                                         << wine->substr(from, 2 * kShownContext) << "]";
}

class WineParity : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file : {OSTROD_WIN32_HOST, OSTROD_WIN32_MODULE}) {
            if (!fs::exists(file)) GTEST_SKIP() << file << " is missing: no such PE32 build (./run test builds it)";
        }
        ASSERT_NO_FATAL_FAILURE(PrepareWine());
    }

    // The first start of wine in a fresh prefix builds it, which takes tens of seconds.
    static void PrepareWine() {
        const fs::path prefix = OSTROD_WINEPREFIX;
        const fs::path logs = fs::path(OSTROD_SESSIONS_DIR);
        fs::create_directories(logs);
        if (!fs::exists(prefix / "system.reg")) {
            fs::create_directories(prefix);
            const test_support::Outcome boot = RunKept({"wineboot", "-i"}, logs, "wineboot");
            // The server writes the new prefix's registry only when it exits.
            RunKept({"wineserver", "-w"}, logs, "wineserver-wait");
            ASSERT_TRUE(fs::exists(prefix / "system.reg"))
                << "wineboot did not make the prefix " << prefix << ": " << boot.err;
        }
        const test_support::Outcome server = RunKept({"wineserver", kWineServerLinger}, logs, "wineserver");
        ASSERT_TRUE(server.status == 0 || server.status == kWineServerAlreadyRunning)
            << "wineserver: status " << server.status << ": " << server.err;
    }

    static Outcome Run(const Session& session, bool underWine) {
        const fs::path dir = fs::path(OSTROD_SESSIONS_DIR) / session.name / (underWine ? "wine" : "native");
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<std::string> argv;
        if (underWine) argv = {"wine", OSTROD_WIN32_HOST, "--module", OSTROD_WIN32_MODULE};
        else argv = {OSTROD_NATIVE_HOST};
        // --out is named from the run's own folder, as the messages about it name it.
        argv.insert(argv.end(), {session.mesh.string(), "--script", session.script.string(), "--out", session.out,
                                 "--log", (dir / "log.txt").string()});
        argv.insert(argv.end(), session.options.begin(), session.options.end());
        const test_support::Outcome run = RunKept(argv, dir, "std", dir);
        Outcome outcome;
        outcome.status = run.status;
        outcome.stdoutText = run.out;
        outcome.stderrText = run.err;
        outcome.mesh = Contents(dir / session.out);
        outcome.buffer = Contents(fs::path(dir / session.out).replace_extension(".bin"));
        outcome.log = Contents(dir / "log.txt");
        return outcome;
    }

    // Runs the session both ways and compares; answers the native exit status.
    static int ExpectSameRuns(const Session& session) {
        const Outcome native = Run(session, false);
        const Outcome wine = Run(session, true);
        SCOPED_TRACE(session.name + ": " + session.mesh.string() + " with " + session.script.string());
        EXPECT_TRUE(native.status == 0 || native.status == 1 || native.status == 2)
            << "the native host did not end by itself: status " << native.status << "\n"
            << native.stderrText.value_or("");
        EXPECT_EQ(native.status, wine.status) << "native stderr:\n"
                                              << native.stderrText.value_or("") << "\nwine stderr:\n"
                                              << wine.stderrText.value_or("");
        EXPECT_TRUE(SameBytes("standard output", native.stdoutText, wine.stdoutText));
        EXPECT_TRUE(SameBytes("standard error", native.stderrText, wine.stderrText));
        EXPECT_TRUE(SameBytes("--out mesh", native.mesh, wine.mesh));
        EXPECT_TRUE(SameBytes("--out's buffer", native.buffer, wine.buffer));
        EXPECT_TRUE(SameBytes("--log", native.log, wine.log));
        return native.status;
    }
};

TEST(SessionGenerator, SameSeedGivesTheSameSessionAndAnotherSeedAnother) {
    const pe32::GeneratedSession first = pe32::GenerateSession(7);
    const pe32::GeneratedSession again = pe32::GenerateSession(7);
    const pe32::GeneratedSession other = pe32::GenerateSession(8);
    EXPECT_EQ(first.mesh, again.mesh);
    EXPECT_EQ(first.script, again.script);
    EXPECT_EQ(first.options, again.options);
    EXPECT_NE(first.mesh + first.script, other.mesh + other.script);
}

// Where a drop puts the dragged Ostrod's tip on one axis, in plain doubles, or with each step
// first taken in the x87's extended precision and then stored, as an i686 build without SSE2 does.
double MovedTip(const pe32::RoundingDrop& drop, std::size_t axis, bool extended) {
    if (!extended) return drop.tip[axis] + (drop.parentTip[axis] - drop.start[axis]);
    const auto offset = static_cast<double>(static_cast<long double>(drop.parentTip[axis]) - drop.start[axis]);
    return static_cast<double>(static_cast<long double>(drop.tip[axis]) + offset);
}

// The table is only worth its runs if every drop in it does round twice.
TEST(RoundingDrops, EachDropRoundsTwiceInExtendedPrecisionOnItsTipAndItsOffset) {
    static_assert(std::numeric_limits<long double>::digits == 64, "long double is not the x87's format here");
    const std::vector<pe32::RoundingDrop> drops = pe32::RoundingDrops();
    ASSERT_FALSE(drops.empty());
    for (const pe32::RoundingDrop& drop : drops) {
        EXPECT_NE(MovedTip(drop, 0, false), MovedTip(drop, 0, true)) << drop.dragged << "'s tip (x)";
        EXPECT_NE(MovedTip(drop, 1, false), MovedTip(drop, 1, true)) << drop.dragged << "'s offset (y)";
    }
}

// Every example script against every example mesh: a script written for one skeleton runs into
// missing rows on another, which takes the error paths through both builds as well.
TEST_F(WineParity, ExampleSessionsMatchTheNativeRuns) {
    std::vector<fs::path> meshes, scripts;
    for (const fs::directory_entry& entry : fs::directory_iterator(OSTROD_EXAMPLES)) {
        if (entry.path().extension() == ".json") meshes.push_back(entry.path());
        if (entry.path().extension() == ".script") scripts.push_back(entry.path());
    }
    std::sort(meshes.begin(), meshes.end());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_FALSE(meshes.empty() || scripts.empty()) << "no example meshes or scripts in " << OSTROD_EXAMPLES;
    int done = 0;
    for (const fs::path& script : scripts) {
        for (const fs::path& mesh : meshes) {
            const Session session{"example-" + script.stem().string() + "-" + mesh.stem().string(), mesh, script,
                                  OptionsComment(script)};
            if (ExpectSameRuns(session) == 0) ++done;
        }
    }
    EXPECT_GE(done, static_cast<int>(scripts.size())) << "few example sessions ran to their end";
}

TEST_F(WineParity, GeneratedSessionsMatchTheNativeRuns) {
    int done = 0;
    for (std::uint32_t seed = kFirstSeed; seed < kFirstSeed + kGeneratedSessions; ++seed) {
        const pe32::GeneratedSession generated = pe32::GenerateSession(seed);
        const fs::path dir = fs::path(OSTROD_SESSIONS_DIR) / ("generated-" + std::to_string(seed));
        fs::create_directories(dir);
        Write(dir / "mesh.json", generated.mesh);
        Write(dir / "session.script", generated.script);
        const Session session{dir.filename().string(), dir / "mesh.json", dir / "session.script", generated.options};
        if (ExpectSameRuns(session) == 0) ++done;
    }
    // Sessions that all stop at their first line would compare little but the error path.
    EXPECT_GT(done, kGeneratedSessions / 2) << "most generated sessions must run to their end";
}

// glTF from mesh JSON: every example mesh, and a rig in a space of its own whose joints are turned
// (each joint's frame and matrices made from its quaternion), as .glb and as .gltf with its .bin.
// The closed chains of rings.json have no tree to export, and no FBX is written: refused alike.
TEST_F(WineParity, GltfFromMeshJsonMatchesTheNativeFiles) {
    const fs::path dir = fs::path(OSTROD_SESSIONS_DIR) / "gltf";
    fs::create_directories(dir);
    Write(dir / "close.script", "close\n");
    Write(dir / "turned.json", pe32::TurnedRig());
    std::vector<fs::path> meshes{dir / "turned.json"};
    for (const fs::directory_entry& entry : fs::directory_iterator(OSTROD_EXAMPLES))
        if (entry.path().extension() == ".json") meshes.push_back(entry.path());
    std::sort(meshes.begin(), meshes.end());
    for (const fs::path& mesh : meshes) {
        for (const char* out : {"out.glb", "out.gltf", "out.fbx"}) {
            const Session session{"gltf-" + mesh.stem().string() + "-" + fs::path(out).extension().string().substr(1),
                                  mesh,
                                  dir / "close.script",
                                  {},
                                  out};
            // A model format's name is refused alike, from the same list of them.
            const bool refused = mesh.stem() == "rings" || fs::path(out).extension() == ".fbx";
            EXPECT_EQ(ExpectSameRuns(session), refused ? 2 : 0) << session.name;
            if (refused) continue;
            EXPECT_TRUE(test_support::PassesGltfValidator(
                (fs::path(OSTROD_SESSIONS_DIR) / session.name / "native" / out).string()));
        }
    }
}

// Random coordinates rarely land where the x87 rounds twice; these are made to.
TEST_F(WineParity, DropsThatRoundTwiceInExtendedPrecisionMatchTheNativeRuns) {
    const std::vector<pe32::RoundingDrop> drops = pe32::RoundingDrops();
    const pe32::RoundingSession made = pe32::RoundingDropSession(drops);
    const fs::path dir = fs::path(OSTROD_SESSIONS_DIR) / "rounding-drops";
    fs::create_directories(dir);
    Write(dir / "mesh.json", made.mesh);
    Write(dir / "session.script", made.script);
    ASSERT_EQ(ExpectSameRuns({dir.filename().string(), dir / "mesh.json", dir / "session.script", {}}), 0);

    // And both give plain doubles' answer, not merely the same one.
    const std::optional<std::string> out = Contents(dir / "native" / "out.json");
    ASSERT_TRUE(out);
    std::map<std::string, pe32::Point> tips;
    const nlohmann::json mesh = nlohmann::json::parse(*out);
    for (const nlohmann::json& polygon : mesh["polygons"]) {
        tips[polygon["tags"]["BONE"]] = mesh["points"][polygon["points"][1].get<std::size_t>()];
    }
    for (const pe32::RoundingDrop& drop : drops) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(tips[drop.dragged][axis], MovedTip(drop, axis, false)) << drop.dragged << " axis " << axis;
        }
    }
}

// The coordinates of a mesh file as the writer lays it out, one point to a line, in order.
std::vector<double> WrittenCoordinates(const std::string& mesh) {
    std::vector<double> numbers;
    std::istringstream lines(mesh);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("    [")) continue;
        const char* at = line.data() + 5;
        const char* const end = line.data() + line.size();
        while (at < end && *at != ']') {
            double number = 0;
            at = std::from_chars(at, end, number).ptr;
            numbers.push_back(number);
            while (at < end && (*at == ',' || *at == ' ')) ++at;
        }
    }
    return numbers;
}

// Every form of number, read by the PE32 build as natively and written alike, each as its text
// reads (std::from_chars); and one too large for a double refused alike.
TEST_F(WineParity, EveryFormOfNumberIsReadAsNatively) {
    std::vector<std::string> texts;
    for (const test_support::NumberForm& form : test_support::NumberForms(7800))
        texts.insert(texts.end(), form.texts.begin(), form.texts.end());
    texts.resize(texts.size() / 3 * 3);
    std::string mesh = "{\"points\": [";
    for (std::size_t i = 0; i < texts.size(); i += 3)
        mesh += (i ? "],\n[" : "\n[") + texts[i] + ", " + texts[i + 1] + ", " + texts[i + 2];
    mesh += "]], \"polygons\": []}\n";
    const fs::path dir = fs::path(OSTROD_SESSIONS_DIR) / "number-forms";
    fs::create_directories(dir);
    Write(dir / "mesh.json", mesh);
    Write(dir / "session.script", "");
    ASSERT_EQ(ExpectSameRuns({dir.filename().string(), dir / "mesh.json", dir / "session.script", {}}), 0);
    const std::optional<std::string> out = Contents(dir / "native" / "out.json");
    ASSERT_TRUE(out);
    const std::vector<double> written = WrittenCoordinates(*out);
    ASSERT_EQ(written.size(), texts.size());
    int wrong = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (test_support::SameDouble(written[i], *test_support::ExactValue(texts[i]))) continue;
        if (++wrong <= 5) ADD_FAILURE() << texts[i] << " read as " << written[i];
    }
    EXPECT_EQ(wrong, 0);

    int refused = 0;
    for (const std::string& number : test_support::NumbersTooLarge()) {
        const fs::path one = fs::path(OSTROD_SESSIONS_DIR) / ("number-too-large-" + std::to_string(refused++));
        fs::create_directories(one);
        Write(one / "mesh.json", "{\"points\": [[0, " + number + ", 0]], \"polygons\": []}\n");
        Write(one / "session.script", "");
        EXPECT_EQ(ExpectSameRuns({one.filename().string(), one / "mesh.json", one / "session.script", {}}), 2)
            << number;
    }
}

// A glTF file named .json is no mesh JSON in either build: the native build, which opens glTF,
// says how to open it as one; the PE32 build, which opens no glTF, says only what it is not.
TEST_F(WineParity, AGltfFileNamedJsonIsNoMeshJsonAndOnlyTheNativeBuildAdvisesGltf) {
    const fs::path dir = fs::path(OSTROD_SESSIONS_DIR) / "gltf-named-json";
    fs::create_directories(dir);
    Write(dir / "skin.json", "{\"asset\": {\"version\": \"2.0\"}, \"accessors\": [], \"buffers\": []}\n");
    Write(dir / "session.script", "");
    const Session session{dir.filename().string(), dir / "skin.json", dir / "session.script", {}};
    const Outcome native = Run(session, false);
    const Outcome wine = Run(session, true);
    const std::string what = ":1: not mesh JSON: it has neither \"points\" nor \"polygons\"";
    EXPECT_EQ(native.status, 2);
    EXPECT_EQ(wine.status, 2);
    EXPECT_NE(native.stderrText->find(what + "; it looks like glTF"), std::string::npos) << *native.stderrText;
    EXPECT_NE(wine.stderrText->find(what + "\n"), std::string::npos) << *wine.stderrText;
    EXPECT_EQ(wine.stderrText->find("glTF"), std::string::npos) << *wine.stderrText;
}

}  // namespace
