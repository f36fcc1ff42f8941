#include "bench/run_program.h"

#include <cstdlib>
#include <filesystem>

#include "tests/support/process.h"

namespace bench {
namespace {

constexpr double kKilobytesPerMegabyte = 1024.0;

}  // namespace

std::string ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

double RunMeasured(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{ProgramFolder() + "/ostrod-bench-peak", ProgramFolder() + "/" + program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const test_support::Outcome run = test_support::RunProgram({.argv = words});
    if (run.status != 0 || run.out.empty()) return -1;
    return std::strtod(run.out.c_str(), nullptr) / kKilobytesPerMegabyte;
}

}  // namespace bench
