// Every model of Debian's assimp-testmodels package that assimp takes by its extension, through
// `ostrod-host FILE --script` with rows and close, one folder of the package per test: each model
// opens (exit 0, its rows, nothing left behind) or is refused (exit 2, a message naming the file),
// and no sanitizer has anything to report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/import/assimp_import.h"
#include "tests/support/process.h"
#include "tests/support/test_folder.h"

namespace import_test {
namespace {

namespace fs = std::filesystem;
using test_support::Outcome;

constexpr const char* kMissing = "missing";

std::vector<std::string> PackageFolders() {
    std::vector<std::string> folders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(OSTROD_TEST_MODELS, error))
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    if (folders.empty()) folders.push_back(kMissing);
    return folders;
}

std::vector<std::string> ModelsIn(const fs::path& folder) {
    std::vector<std::string> models;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (!extension.empty() && importer::ImporterClaims(extension.substr(1))) models.push_back(entry.path());
    }
    std::sort(models.begin(), models.end());
    return models;
}

// The program's own message: the last line (a sanitizer's report of the import may come before).
std::string Refusal(const std::string& err) {
    const std::size_t end = err.ends_with("\n") ? err.size() - 1 : err.size();
    const std::size_t start = err.rfind('\n', end == 0 ? 0 : end - 1);
    return err.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

bool EveryLineNames(const std::string& text, const std::string& file) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(file + ": ", 0) != 0) return false;
    return true;
}

// A model that asks for more memory than the import may take makes the address sanitizer end the
// import with a report of its own (a build without it has assimp say "std::bad_alloc"): that is
// the limit at work. Any other report is a fault.
bool SanitizerFault(const std::string& err) {
    std::size_t at = 0;
    while ((at = err.find("ERROR: AddressSanitizer: ", at)) != std::string::npos) {
        at += std::string_view("ERROR: AddressSanitizer: ").size();
        if (err.compare(at, 30, "allocator is out of memory try") != 0) return true;
    }
    return err.find("runtime error:") != std::string::npos || err.find("LeakSanitizer") != std::string::npos;
}

std::string Trouble(const Outcome& run, const std::string& model) {
    if (SanitizerFault(run.err)) return "a sanitizer reported a fault";
    if (run.err.find("left behind") != std::string::npos) return "something was left behind";
    if (run.status == 0 && !run.out.ends_with("\n")) return "opened without its rows";
    if (run.status == 0 && !EveryLineNames(run.err, model)) return "opened with messages that name no file";
    if (run.status == 2 && !Refusal(run.err).starts_with(model + ": ")) return "refused without naming the file";
    if (run.status != 0 && run.status != 2) return "ended with status " + std::to_string(run.status);
    return "";
}

class PackageSweep : public test_support::TestFolder, public ::testing::WithParamInterface<std::string> {
protected:
    PackageSweep() : TestFolder("package-sweep") {}
};

TEST_P(PackageSweep, EveryModelOpensOrIsRefusedNamingTheFile) {
    ASSERT_NE(GetParam(), kMissing) << OSTROD_TEST_MODELS << " is missing: install assimp-testmodels (./run test does)";
    const std::string script = Write("rows.script", "rows\nclose\n");
    int opened = 0, refused = 0;
    for (const std::string& model : ModelsIn(fs::path(OSTROD_TEST_MODELS) / GetParam())) {
        const Outcome run = test_support::RunProgram({.argv = {OSTROD_HOST, model, "--script", script}});
        const std::string trouble = Trouble(run, model);
        EXPECT_EQ(trouble, "") << model << ":\n" << run.err;
        (run.status == 0 ? opened : refused) += 1;
        if (run.status == 2) std::cout << "refused: " << Refusal(run.err) << "\n";
    }
    std::cout << GetParam() << ": " << opened << " opened, " << refused << " refused\n";
}

std::string FolderName(const ::testing::TestParamInfo<std::string>& folder) {
    std::string name = folder.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Import, PackageSweep, ::testing::ValuesIn(PackageFolders()), FolderName);

}  // namespace
}  // namespace import_test
