// What the import's tests share: a scratch folder of the test's own, a BVH file deeper than
// assimp's recursive reader has stack for, a file its reader never ends on, and the names of table
// cases.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "tests/support/test_folder.h"

namespace import_test {

// The import tests' folders, each of its test's own.
class ScratchFolder : public test_support::TestFolder {
protected:
    ScratchFolder() : TestFolder("import") {}
};

// A chain of joints that deep, each one above the last, ending in an end site.
inline std::string DeepBvh(int depth) {
    std::string text = "HIERARCHY\nROOT J0\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zposition\n";
    for (int i = 1; i < depth; ++i) text += "JOINT J" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 0\n";
    text += "End Site\n{\nOFFSET 0 1 0\n}\n";
    for (int i = 0; i < depth; ++i) text += "}\n";
    return text + "MOTION\nFrames: 1\nFrame Time: 0.033\n0 0 0\n";
}

// Deep enough that assimp's reader overflows its stack on it.
constexpr int kCrashingDepth = 200'000;

// A PLY file cut short, on which assimp's reader goes round for ever.
constexpr std::string_view kLoopingPly = "ply\nformat ascii 1.0          \ne";

// A case's words as a test name: "corner out of range" is CornerOutOfRange.
inline std::string CaseName(const std::string& words) {
    std::string name;
    bool start = true;
    for (const char c : words) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            start = true;
            continue;
        }
        name += start ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        start = false;
    }
    return name;
}

// Names every case of a table by its `name` words.
struct NamedCase {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(info.param.name);
    }
};

}  // namespace import_test
