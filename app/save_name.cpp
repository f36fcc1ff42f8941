#include "app/save_name.h"

#include <filesystem>
#include <system_error>

#include "base/files/output_file.h"
#include "base/problems/located_problem.h"

namespace app {
namespace {

constexpr const char* kEditedSuffix = "-edited";

// The first name of the row that no file has, in that folder ("" for the current one).
std::filesystem::path FreeName(const std::filesystem::path& folder, const std::string& stem,
                               const std::string& extension) {
    std::error_code error;
    for (int number = 1;; ++number) {
        std::string name = stem + kEditedSuffix;
        if (number > 1) name.append("-").append(std::to_string(number));
        std::filesystem::path path = folder / (name + extension);
        if (!std::filesystem::exists(path, error)) return path;
    }
}

}  // namespace

bool CanBeMade(const std::string& path) {
    try {
        files::OutputFile trial(path);
        trial.Open();  // what would be written goes into a file of no name, gone with it
        return true;
    } catch (const problems::ProblemError&) {
        return false;
    }
}

std::string SuggestedSavePath(const std::string& meshFile, const std::string& extension) {
    const std::filesystem::path mesh(meshFile);
    const std::string stem = mesh.stem().string();
    const std::filesystem::path beside = FreeName(mesh.parent_path(), stem, extension);
    return CanBeMade(beside.string()) ? beside.string() : FreeName({}, stem, extension).string();
}

}  // namespace app
