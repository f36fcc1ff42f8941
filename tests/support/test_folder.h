// Folders of a test's own under the system's temporary folder, for the tests that write files.
// Each is made by mkdtemp, so no other process shares it: not another test of this run, not
// another checkout's `./run test` beside this one, not a folder a killed run left behind. Its name
// says whose it is (a prefix, then the test running), and it goes, with all it holds, when the
// test is done.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

// The test running now as a word fit for a file name ("Suite.Test-Case").
inline std::string RunningTestWord() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return "outside-a-test";
    std::string word = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') c = '-';
    constexpr std::size_t kLongest = 80;  // a tmux socket or a long file inside must still fit
    return word.substr(0, kLongest);
}

// One folder, made when this is made and removed when it goes, named from `name` and a random
// ending: for a test that is alone in its suite or needs a folder of its own beside the fixture's,
// and for a process that is no test (a fuzzer), which is why it asks nothing of GoogleTest.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) {
        const std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        std::vector<char> made(pattern.begin(), pattern.end());
        made.push_back('\0');
        if (mkdtemp(made.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        root_ = made.data();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    // Writes the file whole; answers its path.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ / name, std::ios::binary) << text;
        return Path(name);
    }

private:
    std::filesystem::path root_;
};

// The fixture: the test's folder, named after the prefix and the test, made before the test runs
// and removed after. A parameterised fixture derives from this and testing::WithParamInterface.
class TestFolder : public testing::Test {
protected:
    explicit TestFolder(std::string prefix = "ostrod") : prefix_(std::move(prefix)) {}

    void SetUp() override {
        scratch_.emplace(prefix_ + "-" + RunningTestWord());
        folder_ = scratch_->Root();
    }
    void TearDown() override {
        scratch_.reset();
        folder_.clear();
    }

    // Writes the file whole; answers its path.
    std::string Write(const std::string& name, const std::string& text) { return scratch_->Write(name, text); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;

private:
    std::string prefix_;
    std::optional<ScratchFolder> scratch_;
};

}  // namespace test_support
