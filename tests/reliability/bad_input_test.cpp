// Bad input to ostrod-host with the built module: each is refused with a message naming the file
// and the line, exit status 2, nothing on standard output and no --out written. Duplicate points
// in a polygon are not bad input: an Ostrod whose tip is its own start is handled.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_folder.h"

namespace {

using test_support::Outcome;

namespace fs = std::filesystem;

constexpr int kExitBadInput = 2;
// Two Ostrods share point 1, the tip of the first and the start of the second, so scripts run
// against this mesh have rows to act on and any refusal there comes from the script. Its first 60
// characters end right after the `[{` that opens the first polygon, which is what the truncated
// case uses.
constexpr const char* kGoodMesh =
    R"({"points": [[0, 0, 0], [0, 1, 0], [0, 2, 0]], "polygons": [{"type": "BONE", "points": [0, 1]}, {"type": "BONE", "points": [1, 2]}]})";
constexpr int kMillion = 1'000'000;
// A reader that recursed once per bracket would need 100,000 nested calls for this input.
constexpr int kDeepNesting = 100'000;

class BadInput : public test_support::TestFolder {
protected:
    BadInput() : TestFolder("reliability-bad-input") {}

    // Removes any earlier out.json before the run. The tests call this repeatedly in one folder,
    // so a file found afterwards can only come from the latest run.
    Outcome Host(std::vector<std::string> arguments) {
        fs::remove(Path("out.json"));
        arguments.insert(arguments.begin(), OSTROD_HOST);
        arguments.insert(arguments.end(), {"--out", Path("out.json")});
        return test_support::RunProgram({.argv = arguments});
    }

    // Pass withLine as false where no line applies. The pattern then wants the colon and space
    // directly after the file name, so a message with a line number in between does not match.
    void ExpectRefused(const Outcome& run, const std::string& file, bool withLine = true) {
        EXPECT_EQ(run.status, kExitBadInput) << run.err;
        // The path is matched literally: each special character gets a backslash, so bad.json
        // becomes bad\.json and its dot cannot stand for another character. The final dot of the
        // pattern requires some text after the place, as in "bad.json:3: x".
        const std::regex located(std::regex_replace(file, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                 (withLine ? ":[0-9]+: ." : ": ."));
        EXPECT_TRUE(std::regex_search(run.err, located))
            << "no message naming " << file << (withLine ? " and a line" : "") << ":\n"
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(Path("out.json"))) << "output written";
    }
};

TEST_F(BadInput, MeshFilesAreRefusedWithFileAndLine) {
    // Two points are declared, so 0 and 1 are the valid indices and 2 is the first one out of
    // range. Cases that append a whole polygon must also close the list and the object.
    const std::string points = R"({"points": [[0, 0, 0], [0, 1, 0]], "polygons": [)";
    // One 0 and 999,999 times 1 make exactly a million entries. The JSON is complete and its
    // indices are in range, which leaves the length as what is refused.
    std::string million = points + R"({"type": "BONE", "points": [0)";
    for (int i = 1; i < kMillion; ++i) million += ",1";
    million += "]}]}";
    // The random bytes are given with their length, 8, because a string built from the literal
    // alone would stop at the NUL. 1e999 is valid JSON grammar but exceeds the largest double.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"truncated", std::string(kGoodMesh).substr(0, 60)},
        {"empty file", ""},
        {"random bytes", std::string("\x7f\x01\xfe{[\"\x80\0", 8) + "garbage"},
        {"not an object", "[1, 2, 3]"},
        {"points not a list", R"({"points": "many", "polygons": []})"},
        {"a coordinate not a number", R"({"points": [[0, "one", 0]], "polygons": []})"},
        {"type not a text", points + R"({"type": 7, "points": [0, 1]}]})"},
        {"type not four letters", points + R"({"type": "BONES", "points": [0, 1]}]})"},
        {"index a text", points + R"({"type": "BONE", "points": ["0", 1]}]})"},
        {"index out of range", points + R"({"type": "BONE", "points": [0, 2]}]})"},
        {"negative index", points + R"({"type": "BONE", "points": [-1, 0]}]})"},
        {"fractional index", points + R"({"type": "BONE", "points": [0.5, 1]}]})"},
        {"tag value not a text", points + R"({"type": "BONE", "points": [0, 1], "tags": {"BONE": 3}}]})"},
        {"tag key not four letters",
         points + R"({"type": "BONE", "points": [0, 1], "tags": {"NAME": "x", "LONGER": "y"}}]})"},
        {"NaN", R"({"points": [[NaN, 0, 0]], "polygons": []})"},
        {"infinite", R"({"points": [[1e999, 0, 0]], "polygons": []})"},
        {"minus infinite", R"({"points": [[0, -1e999, 0]], "polygons": []})"},
        {"a million points in a polygon", million},
        {"deep nesting", std::string(kDeepNesting, '[') + std::string(kDeepNesting, ']')},
        {"deep nesting inside", points + std::string(kDeepNesting, '[')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mesh = Write("bad.json", c.text);
        ExpectRefused(Host({mesh}), mesh);
    }
}

TEST_F(BadInput, ScriptsAreRefusedWithFileAndLine) {
    const std::string mesh = Write("mesh.json", kGoodMesh);
    // The cases that name a missing row or column start with click, not rows: rows prints as it
    // runs, and ExpectRefused wants standard output empty. Where rows does come first, the script
    // has to be refused before its first command runs.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"unknown command", "rows\nrename 0 \"x\"\n"},
        {"unbalanced quotes", "rows\ntype \"no end\n"},
        {"a row that does not exist", "click 0\nclick 5\n"},
        {"a named row that does not exist", "click 0\ndouble-click \"Nobody\" 0\n"},
        {"a column that does not exist", "click 0 7\n"},
        {"a dialog input with no dialog", "press OK\n"},
        {"a bad number", "scroll many\n"},
        {"random bytes", std::string("\x01\x02\xff\xfe\n\x80", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = Write("bad.script", c.text);
        ExpectRefused(Host({mesh, "--script", script}), script);
    }
}

TEST_F(BadInput, FilesThatAreNotThere) {
    const std::string mesh = Write("mesh.json", kGoodMesh);
    ExpectRefused(Host({Path("none.json")}), Path("none.json"), false);
    // The mesh is good here, so the message has to name the script.
    ExpectRefused(Host({mesh, "--script", Path("none.script")}), Path("none.script"), false);
}

// A polygon naming one point twice is a mesh like any other: an Ostrod whose tip is its own
// start is not shown, and what starts at that point finds no parent in it.
TEST_F(BadInput, DuplicatePointsAreAcceptedAndHandled) {
    // By the rules PlainBuild plays out, Self links to itself and is cut off, Up stays at the top,
    // and Stuck hangs from Up, the first Ostrod whose tip is point 1. Row 0 is therefore Up, not
    // Self.
    const std::string mesh = Write("dup.json", R"({"points": [[0, 0, 0], [0, 1, 0]], "polygons": [
        {"type": "BONE", "points": [0, 0], "tags": {"BONE": "Self"}},
        {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Up"}},
        {"type": "BONE", "points": [1, 1, 1], "tags": {"BONE": "Stuck"}},
        {"type": "FACE", "points": [0, 1, 0]}]})");
    // The rows before the rename show Up, and the last rows shows the new name.
    const std::string script =
        Write("dup.script", "rows\nclick 0\ndrag 0 top\nrows\ndouble-click 0 0\ntype \"Renamed\"\npress OK\nrows\n");
    const Outcome run = Host({mesh, "--script", script});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Up"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Renamed"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(Path("out.json")));
}

}  // namespace
