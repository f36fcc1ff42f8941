// The file offered for the changes when the window closes, and the names the prompt refuses: a
// new NAME-edited.json beside the mesh, or in the current folder when the mesh's folder takes no
// new files; never a name that would open again as a model, the model itself or a file the
// import read.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/output_files.h"
#include "app/save_name.h"
#include "base/problems/located_problem.h"
#include "tests/support/test_folder.h"

namespace app_test {
namespace {

class SaveName : public test_support::TestFolder {
protected:
    SaveName() : TestFolder("save-name") {}
};

// /proc takes no new files, not even from root.
constexpr const char* kClosedFolder = "/proc/self";

TEST_F(SaveName, IsANewJsonFileBesideTheMeshWhateverItWasReadFrom) {
    EXPECT_EQ(app::SuggestedSavePath(Path("rig.fbx")), Path("rig-edited.json"));
    EXPECT_EQ(app::SuggestedSavePath(Path("mesh.json")), Path("mesh-edited.json"));
    EXPECT_EQ(app::SuggestedSavePath(Path("plain")), Path("plain-edited.json"));
    Write("rig-edited.json", "{}");
    Write("rig-edited-2.json", "{}");
    EXPECT_EQ(app::SuggestedSavePath(Path("rig.fbx")), Path("rig-edited-3.json"));
    // A model with a skin is offered as glb, which goes back to the tools it came from.
    EXPECT_EQ(app::SuggestedSavePath(Path("rig.fbx"), app::kSkinnedModelExtension), Path("rig-edited.glb"));
    Write("rig-edited.glb", "glTF");
    EXPECT_EQ(app::SuggestedSavePath(Path("rig.fbx"), app::kSkinnedModelExtension), Path("rig-edited-2.glb"));
}

TEST_F(SaveName, IsInTheCurrentFolderWhenTheMeshsFolderTakesNoNewFiles) {
    EXPECT_TRUE(app::CanBeMade(Path("new.json")));
    EXPECT_FALSE(app::CanBeMade(std::string(kClosedFolder) + "/new.json"));
    EXPECT_FALSE(app::CanBeMade(Path("no-such-folder/new.json")));
    EXPECT_EQ(app::SuggestedSavePath(std::string(kClosedFolder) + "/rig.fbx"), "rig-edited.json");
}

class PromptRefusals : public test_support::TestFolder {
protected:
    PromptRefusals() : TestFolder("prompt-refusals") {}
    std::optional<std::string> WhyNot(const std::string& mesh, const std::vector<std::string>& read,
                                      const std::string& named, const modeler::Mesh& edited = {}) {
        app::Options options;
        options.mesh = mesh;
        app::OutputFiles outputs(options);
        outputs.ImportRead(read);
        try {
            outputs.CheckMeshTo(named, edited);
            return std::nullopt;
        } catch (const problems::ProblemError& refused) {
            return refused.what();
        }
    }
};

TEST_F(PromptRefusals, RefuseANameThatWouldOpenAsAModelTheModelAndWhatTheImportRead) {
    const std::string rig = Write("rig.gltf", "{}");
    const std::string buffer = Write("other.bin", "bytes");
    const std::vector<std::string> read{rig, buffer};
    EXPECT_EQ(WhyNot(rig, read, Path("rig-edited.json")), std::nullopt);
    EXPECT_EQ(WhyNot(rig, read, Path("notes.txt")), std::nullopt);  // read back as mesh JSON by its content
    EXPECT_EQ(WhyNot(rig, read, Path("rig-edited.glb")), std::nullopt);
    EXPECT_EQ(WhyNot(rig, read, Path("rig-edited.gltf")), std::nullopt);
    EXPECT_EQ(WhyNot(rig, read, Path("rig-edited.fbx")),
              Path("rig-edited.fbx") + " would be read as a model: name a .glb, .gltf or .json file");
    EXPECT_EQ(WhyNot(rig, read, rig), rig + " is this run's MESH: name another file");
    EXPECT_EQ(WhyNot(rig, read, buffer), buffer + " was read by the import: name another file");
    // A .gltf's buffer is one of the run's outputs too.
    EXPECT_EQ(WhyNot(rig, read, Path("other.gltf")), buffer + " was read by the import: name another file");
    // Mesh JSON is saved in place.
    const std::string mesh = Write("mesh.json", "{}");
    EXPECT_EQ(WhyNot(mesh, {}, mesh), std::nullopt);
}

}  // namespace
}  // namespace app_test
