// The import as a module of its own: the program is not linked to assimp, opens mesh JSON without
// the module, and finds the module beside itself for a model file; a module missing, not a library,
// without the entry or of another version ends the run with status 2 naming the module, with
// nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/import/import_module.h"
#include "tests/formats/import/import_fixture.h"
#include "tests/support/process.h"

namespace import_test {
namespace {

namespace fs = std::filesystem;
using test_support::Outcome;

constexpr const char* kMesh =
    "{\"points\": [[0, 0, 0], [0, 1, 0]], \"polygons\": [{\"type\": \"BONE\", \"points\": [0, 1]}]}";
// One joint and its end site: one Ostrod.
constexpr const char* kRig =
    "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 3 Xposition Yposition Zposition\n  End Site\n  {\n"
    "    OFFSET 0 1 0\n  }\n}\nMOTION\nFrames: 1\nFrame Time: 0.0333333\n0 0 0\n";

// The program copied into a folder of its own with its toolkit, which it loads from beside itself,
// and with what that folder holds as its import module.
class ImportModule : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        fs::create_directory(Path("bin"));
        fs::copy_file(OSTROD_HOST, Program());
        fs::copy_file(fs::path(OSTROD_HOST).parent_path() / "libkxtools3.so", Path("bin/libkxtools3.so"));
    }
    std::string Program() const { return Path("bin/ostrod-host"); }
    std::string Module() const { return Path("bin/ostrod-import.so"); }
    Outcome Host(const std::string& file) {
        return test_support::RunProgram(
            {.argv = {Program(), "--module", OSTROD_PLUGIN, file, "--script", Write("session.script", "rows\nclose\n"),
                      "--out", Path("out.json")}});
    }
};

TEST_F(ImportModule, TheProgramIsNotLinkedToAssimp) {
    // The system's loader lists what the program would load at its start, and runs nothing.
    const Outcome listed =
        test_support::RunProgram({.argv = {OSTROD_HOST}, .environment = {{"LD_TRACE_LOADED_OBJECTS", "1"}}});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("libkxtools3"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find("libassimp"), std::string::npos) << listed.out;
}

TEST_F(ImportModule, FoundBesideTheProgramItImportsAModel) {
    fs::copy_file(OSTROD_IMPORT_MODULE, Module());
    const Outcome run = Host(Write("rig.bvh", kRig));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0\t1\tHips\t--\n\n");
    EXPECT_TRUE(fs::exists(Path("out.json")));
}

TEST_F(ImportModule, FoundBesideTheProgramItselfNotWhereItIsStartedFromOrTheLoadersPath) {
    // Started through a link in another folder, from a folder that holds a module of another
    // version, that folder also named to the system's loader: only the module beside the
    // program itself is the import.
    fs::copy_file(OSTROD_IMPORT_MODULE, Module());
    fs::create_directory(Path("elsewhere"));
    fs::copy_file(OSTROD_OTHER_VERSION_IMPORT_MODULE, Path("elsewhere/ostrod-import.so"));
    fs::create_symlink(Program(), Path("elsewhere/linked-host"));
    const Outcome run = test_support::RunProgram(
        {.argv = {"./linked-host", "--module", OSTROD_PLUGIN, Write("rig.bvh", kRig), "--script",
                  Write("session.script", "rows\nclose\n"), "--out", Path("out.json")},
         .folder = Path("elsewhere"),
         .environment = {{"LD_LIBRARY_PATH", Path("elsewhere")}}});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0\t1\tHips\t--\n\n");

    // Without the module beside the program, the one in the folder it runs in is not taken.
    fs::remove(Module());
    const Outcome missing = test_support::RunProgram(
        {.argv = {"./linked-host", "--module", OSTROD_PLUGIN, Path("rig.bvh"), "--script", Path("session.script")},
         .folder = Path("elsewhere"),
         .environment = {{"LD_LIBRARY_PATH", Path("elsewhere")}}});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err.substr(0, missing.err.find(':')), Module()) << missing.err;
}

TEST(ImportModulePath, IsBesideAnAbsoluteProgramAndNeverABareName) {
    EXPECT_EQ(importer::ImportModuleBeside("/opt/ostrod/ostrod-host"), "/opt/ostrod/ostrod-import.so");
    EXPECT_EQ(importer::ImportModuleBeside("/ostrod-host"), "/ostrod-import.so");
    for (const char* program : {"", "ostrod-host", "bin/ostrod-host"}) {
        try {
            importer::ImportModuleBeside(program);
            ADD_FAILURE() << "a module path for \"" << program << "\"";
        } catch (const problems::ProblemError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "ostrod-import.so: the program's own folder, where the import module is, cannot be found; it "
                      "opens every model file other than mesh JSON");
        }
    }
}

struct BrokenCase {
    const char* name;
    const char* module;  // copied in as the import module: "" for none, "text" for a text file
    const char* problem;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class BrokenModule : public ImportModule, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenModule, EndsAModelsRunNamingTheModuleButNotAMeshJsonRun) {
    const std::string module = GetParam().module;
    if (module == "text") Write("bin/ostrod-import.so", std::string(100, 'x'));  // longer than any header
    else if (!module.empty()) fs::copy_file(module, Module());

    const Outcome mesh = Host(Write("mesh.json", kMesh));
    EXPECT_EQ(mesh.status, 0) << mesh.err;
    EXPECT_EQ(mesh.err, "");
    EXPECT_TRUE(fs::exists(Path("out.json")));
    fs::remove(Path("out.json"));

    // Named by its extension, and without one, when the module is first needed to import it.
    for (const char* name : {"rig.bvh", "rig"}) {
        const Outcome model = Host(Write(name, kRig));
        EXPECT_EQ(model.status, 2) << name;
        EXPECT_EQ(model.err.substr(0, model.err.find('\n') + 1),
                  Module() + ": " + GetParam().problem + "; it opens every model file other than mesh JSON\n")
            << model.err;
        EXPECT_EQ(model.out, "");
        EXPECT_FALSE(fs::exists(Path("out.json")));
    }
}

INSTANTIATE_TEST_SUITE_P(ImportModule, BrokenModule,
                         ::testing::Values(BrokenCase{"missing", "", "the import module is missing"},
                                           BrokenCase{"not a library", "text",
                                                      "cannot load the import module: invalid ELF header"},
                                           BrokenCase{"without the entry", OSTROD_PLUGIN,
                                                      "cannot load the import module: it has no ostrod_import_entry"},
                                           BrokenCase{"of another version", OSTROD_OTHER_VERSION_IMPORT_MODULE,
                                                      "cannot load the import module: version 2, expected 1"}),
                         NamedCase());

}  // namespace
}  // namespace import_test
