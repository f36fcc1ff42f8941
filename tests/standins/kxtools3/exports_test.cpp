// The library exports every one of the toolkit's names that the module imports, by exactly the
// names in our list: opened by path and looked up one by one, as a loader would.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The names under EXPORTS, comments and blank lines left out.
std::vector<std::string> DefNames(const char* path) {
    std::ifstream def(path);
    std::vector<std::string> names;
    bool exports = false;
    for (std::string line; std::getline(def, line);) {
        if (const auto comment = line.find(';'); comment != std::string::npos) line.erase(comment);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        if (line.empty()) continue;
        if (line == "EXPORTS") {
            exports = true;
            continue;
        }
        if (exports) names.push_back(line);
    }
    return names;
}

TEST(Exports, EveryListedNameIsExported) {
    const std::vector<std::string> names = DefNames(KXTOOLS3_DEF_FILE);
    ASSERT_EQ(names.size(), 55u) << "the toolkit's list has changed";
    void* library = dlopen(KXTOOLS3_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : names)
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name << " is not exported";
    EXPECT_EQ(dlsym(library, "NoSuchToolkitFunction"), nullptr) << "the look-up cannot fail";
    dlclose(library);
}

}  // namespace
