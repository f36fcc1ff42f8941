// The files a model may read, judged as they are opened: a name that comes to lead out of the
// model's folder between its judging and its opening is refused still, and a name refused once and
// then read after all (a reader trying again) is not told as refused.
#include "formats/import/model_folder_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/formats/import/import_fixture.h"

namespace import_test {
namespace {

namespace fs = std::filesystem;

// The model's folder, whose file system a test may change when a name is about to be opened.
class ChangingFolderIO : public importer::ModelFolderIO {
public:
    using ModelFolderIO::ModelFolderIO;
    std::function<void()> beforeOpening;

protected:
    int OpenForReading(const char* name) const override {
        if (beforeOpening) beforeOpening();
        return ModelFolderIO::OpenForReading(name);
    }
};

class ModelFolder : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        fs::create_directory(Path("m"));
        Write("m/model.gltf", "{}");
        Write("m/inside.bin", "inside");
        Write("outside.bin", "outside");
    }
    // Where the link m/buffer.bin leads now.
    void Point(const std::string& target) {
        fs::remove(Path("m/buffer.bin"));
        fs::create_symlink(target, Path("m/buffer.bin"));
    }
};

TEST_F(ModelFolder, ANameThatLeadsOutOnceJudgedIsRefusedAsItIsOpened) {
    ChangingFolderIO files(Path("m/model.gltf"));
    Point("inside.bin");
    files.beforeOpening = [this] { Point("../outside.bin"); };
    const std::unique_ptr<Assimp::IOStream> opened(files.Open(Path("m/buffer.bin").c_str(), "rb"));
    EXPECT_EQ(opened, nullptr) << "read from outside the model's folder";
    EXPECT_EQ(files.Refusals(),
              std::vector<std::string>{"\"" + Path("m/buffer.bin") + "\" (outside the model's folder)"});
    EXPECT_EQ(files.FilesOpened(), std::vector<std::string>{});
}

TEST_F(ModelFolder, ANameRefusedAndThenReadAfterAllIsNotToldAsRefused) {
    importer::ModelFolderIO files(Path("m/model.gltf"));
    Point("../outside.bin");
    EXPECT_EQ(files.Open(Path("m/buffer.bin").c_str(), "rb"), nullptr);
    Point("inside.bin");
    const std::unique_ptr<Assimp::IOStream> opened(files.Open(Path("m/buffer.bin").c_str(), "rb"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(files.Refusals(), std::vector<std::string>{});
    EXPECT_EQ(files.FilesOpened(), std::vector<std::string>{fs::canonical(Path("m/inside.bin")).string()});
}

}  // namespace
}  // namespace import_test
