// The Khronos glTF validator, which every glTF file the tests export is held to: run with Node.js
// on the files (tests/formats/gltf/validate_gltf.mjs), the .bin of a .gltf found beside it as its
// URI names it. ./run installs it into build/gltf-validator.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_folder.h"

namespace test_support {

struct GltfIssue {
    std::string severity;  // "error", "warning", "info", "hint"
    std::string code;
    std::string pointer;
    std::string message;
};

struct GltfReport {
    std::string file;
    int errors = -1, warnings = -1, infos = -1;
    std::vector<GltfIssue> issues;
    bool Clean() const { return errors == 0 && warnings == 0; }
    std::string Describe() const;  // the counts and every issue, one a line
};

// One report a file, in their order. Throws std::runtime_error when the validator cannot be run.
std::vector<GltfReport> ValidateGltf(const std::vector<std::string>& files);

// Passes when the validator finds no error and no warning in any of the files (infos are fine).
testing::AssertionResult PassesGltfValidator(const std::vector<std::string>& files);
inline testing::AssertionResult PassesGltfValidator(const std::string& file) {
    return PassesGltfValidator(std::vector<std::string>{file});
}

// A test's folder whose glTF files are held to the validator, all together, when the test ends.
class GltfFolder : public TestFolder {
protected:
    using TestFolder::TestFolder;
    // The file, to be validated at the test's end.
    const std::string& Validated(std::string path) {
        validated_.push_back(std::move(path));
        return validated_.back();
    }
    void TearDown() override {
        if (!validated_.empty()) {
            EXPECT_TRUE(PassesGltfValidator(validated_));
        }
        TestFolder::TearDown();
    }

private:
    std::vector<std::string> validated_;
};

}  // namespace test_support
