// How a file is read, by name and content, and what opening it says: mesh JSON as before, an
// imported model with its notices naming the file, assimp's own message for a file it cannot
// read, and a crash or a hang inside the import reported as what happened to the file.
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/problems/located_problem.h"
#include "formats/import/assimp_import.h"
#include "formats/import/model_file.h"
#include "formats/meshjson/mesh_file.h"
#include "tests/formats/import/import_fixture.h"

namespace import_test {
namespace {

namespace fs = std::filesystem;
using importer::ModelKind;
using namespace std::chrono_literals;

struct KindCase {
    const char* name;
    const char* path;
    const char* head;
    ModelKind kind;
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class Kinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(Kinds, FollowTheNameThenTheContent) {
    EXPECT_EQ(importer::KindOf(GetParam().path, GetParam().head), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    ModelFile, Kinds,
    ::testing::Values(
        KindCase{"json by name whatever the content", "mesh.json", "\x01\x02", ModelKind::MeshJson},
        KindCase{"json in capitals in a folder named like a model", "dir.fbx/MESH.JSON", "", ModelKind::MeshJson},
        KindCase{"fbx even when it opens like json", "rig.fbx", "{", ModelKind::Imported},
        KindCase{"gltf in capitals", "rig.GLTF", "{\"asset\": {}}", ModelKind::Imported},
        KindCase{"bvh", "rig.bvh", "HIERARCHY", ModelKind::Imported},
        KindCase{"no extension opening like json", "mesh", " \n\t{\"points\": []", ModelKind::MeshJson},
        KindCase{"unknown extension opening like json", "mesh.txt", "{", ModelKind::MeshJson},
        KindCase{"no extension opening like json past a byte-order mark", "mesh", "\xEF\xBB\xBF {",
                 ModelKind::MeshJson},
        KindCase{"a byte-order mark before something else", "model", "\xEF\xBB\xBFsolid", ModelKind::Imported},
        // Mesh JSON refuses more than one, in its own words.
        KindCase{"no extension opening like json past two byte-order marks", "mesh", "\xEF\xBB\xBF\xEF\xBB\xBF{",
                 ModelKind::MeshJson},
        KindCase{"no extension opening like json past three byte-order marks and white space", "mesh",
                 "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\n{", ModelKind::MeshJson},
        KindCase{"two byte-order marks before something else", "model", "\xEF\xBB\xBF\xEF\xBB\xBFsolid",
                 ModelKind::Imported},
        KindCase{"no extension not json", "model", "solid cube", ModelKind::Imported},
        KindCase{"unknown extension empty", "model.dat", "", ModelKind::Imported}),
    NamedCase());

// A mesh is written as its name says: glTF for .glb and .gltf, nothing under another model
// format's extension (it would open again as that model), mesh JSON for anything else.
TEST(OutputKind, FollowsTheExtensionWhateverItsCase) {
    using importer::OutputKind;
    const std::pair<const char*, OutputKind> cases[] = {
        {"rig.glb", OutputKind::Glb},
        {"rig.GLB", OutputKind::Glb},
        {"out/rig.gltf", OutputKind::Gltf},
        {"rig.fbx", OutputKind::Model},
        {"rig.Dae", OutputKind::Model},
        {"rig.mesh.xml", OutputKind::Model},
        {"rig.json", OutputKind::MeshJson},
        {"rig", OutputKind::MeshJson},
        {"rig.txt", OutputKind::MeshJson},
        {"rig.bin", OutputKind::MeshJson},
        {"model.fbx/rig", OutputKind::MeshJson},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(importer::OutputKindOf(path), kind) << path;
}

// The list the build fixed from `assimp listext` is assimp's own: every extension on it is one the
// importer takes, and the importer lists no other.
TEST(OutputKind, TheModelExtensionsAreThoseAssimpReads) {
    aiString listed;
    Assimp::Importer().GetExtensionList(listed);
    std::string fromAssimp;
    for (const char* extension : importer::ModelExtensions()) {
        EXPECT_TRUE(importer::ImporterClaims(extension) || std::string(extension).find('.') != std::string::npos)
            << extension;
        fromAssimp += (fromAssimp.empty() ? "*." : ";*.") + std::string(extension);
    }
    EXPECT_EQ(fromAssimp, listed.C_Str());
}

class ModelFile : public ScratchFolder {
protected:
    // The message opening the file gave, or "(opened)".
    static std::string Refusal(const std::string& path) {
        try {
            importer::OpenModelFile(path);
            return "(opened)";
        } catch (const problems::ProblemError& error) {
            return error.what();
        }
    }
};

constexpr const char* kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// The file is read as far as it takes to tell how it opens: past any number of blank lines, or of
// byte-order marks (which mesh JSON then refuses in its own words), and the first bytes read in one
// go are no limit.
TEST_F(ModelFile, ItsKindIsToldPastAnyWhiteSpaceOrMarks) {
    std::string marks;
    for (int mark = 0; mark < 22; ++mark) marks += "\xEF\xBB\xBF";  // 66 bytes, the last mark cut at 64
    const std::pair<std::string, ModelKind> cases[] = {
        {std::string(63, ' ') + "{", ModelKind::MeshJson},
        {std::string(64, ' ') + "{", ModelKind::MeshJson},
        {std::string(1000, '\n') + "{\"points\": []}", ModelKind::MeshJson},
        {std::string(1000, '\n') + "solid", ModelKind::Imported},
        {std::string(1000, ' '), ModelKind::Imported},
        {marks + "{", ModelKind::MeshJson},
        {marks + "solid", ModelKind::Imported},
    };
    int made = 0;
    for (const auto& [text, kind] : cases) {
        const std::string path = Write("opening-" + std::to_string(++made), text);
        EXPECT_EQ(importer::KindOfFile(path), kind) << "case " << made;
    }
}

TEST_F(ModelFile, MeshJsonIsReadAsBeforeWhateverItsName) {
    const std::string text = "{\"points\": [[0, 0, 0]], \"polygons\": [{\"type\": \"VRTX\", \"points\": [0]}]}";
    for (const char* name : {"a.json", "A.JSON", "plain"}) {
        const importer::ImportedModel model = importer::OpenModelFile(Write(name, text));
        EXPECT_EQ(model.mesh.Points().size(), 1u) << name;
        EXPECT_TRUE(model.notices.empty());
    }
    EXPECT_EQ(Refusal(Write("bad.json", "{\n\"points\": 3}")), Path("bad.json") + ":2: \"points\" must be a list");
}

TEST_F(ModelFile, AnImportedModelComesWithItsNoticesNamingTheFile) {
    const std::string path = Write("triangle.obj", kTriangleObj);
    const importer::ImportedModel model = importer::OpenModelFile(path);
    EXPECT_EQ(model.mesh.Points().size(), 3u);
    ASSERT_EQ(model.mesh.Polygons().size(), 1u);
    EXPECT_EQ(model.mesh.Polygons()[0].type, TagMake("FACE"));
    ASSERT_EQ(model.notices.size(), 1u);
    EXPECT_EQ(model.notices[0], path + ": no joints found");
}

TEST_F(ModelFile, WhatCannotBeOpenedOrReadIsRefusedNamingTheFile) {
    EXPECT_EQ(Refusal(Path("none.fbx")), Path("none.fbx") + ": no such file");
    EXPECT_EQ(Refusal(Path("none.json")), Path("none.json") + ": no such file");
    fs::create_directories(folder_ / "folder.fbx");
    EXPECT_EQ(Refusal(Path("folder.fbx")), Path("folder.fbx") + ": is a folder");
    const std::string junk = Write("junk.fbx", "not a model at all");
    EXPECT_EQ(Refusal(junk).rfind(junk + ": assimp cannot read it: ", 0), 0u) << Refusal(junk);
    const std::string empty = Write("empty.obj", "");
    EXPECT_EQ(Refusal(empty), empty + ": assimp cannot read it: OBJ-file is too small.");
}

// assimp keeps only the text of what its readers throw (a build under the address sanitizer cannot
// run out of memory that way: the sanitizer ends it first).
TEST(AssimpRefusal, IsAssimpsOwnMessageOrForMemoryItCouldNotHaveOurs) {
    EXPECT_EQ(importer::RefusalOfAssimp("OBJ-file is too small."), "assimp cannot read it: OBJ-file is too small.");
    EXPECT_EQ(importer::RefusalOfAssimp("std::bad_alloc"), "not enough memory to import it");
}

TEST_F(ModelFile, ACrashInsideAssimpEndsOnlyTheImport) {
    const std::string path = Write("deep.bvh", DeepBvh(kCrashingDepth));
    EXPECT_EQ(Refusal(path), path + ": importing crashed (signal 11, Segmentation fault)");
}

std::string ImportRefusal(const std::string& path, const importer::ChildLimits& limits) {
    try {
        importer::ImportInChild(path, limits);
        return "(imported)";
    } catch (const problems::ProblemError& refused) {
        return refused.what();
    }
}

// A pipe nobody writes to is not waited on: it is no model file, and assimp is told it is not there.
TEST_F(ModelFile, AHangInsideAssimpIsStoppedAtTheTimeLimitAndAPipeIsNeverWaitedOn) {
    importer::ChildLimits limits;
    limits.time = 500ms;
    EXPECT_EQ(ImportRefusal(Write("loop.ply", std::string(kLoopingPly)), limits),
              "importing took longer than 0.5 s and was stopped");
    const std::string pipe = Path("pipe.fbx");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    limits.time = 20s;
    EXPECT_EQ(ImportRefusal(pipe, limits).rfind("assimp cannot read it: ", 0), 0u) << ImportRefusal(pipe, limits);
}

}  // namespace
}  // namespace import_test
