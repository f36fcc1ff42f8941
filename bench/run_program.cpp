#include "bench/run_program.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/support/process.h"

namespace bench {
namespace {

// The system gives a peak in kilobytes of 1,024 bytes; the tables read megabytes of 1,000,000, as
// the files' sizes and the MB/s beside them.
constexpr double kBytesPerKilobyte = 1024.0;
constexpr double kBytesPerMegabyte = 1e6;

}  // namespace

std::string ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

double RunMeasured(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{ProgramFolder() + "/ostrod-bench-peak", ProgramFolder() + "/" + program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const test_support::Outcome run = test_support::RunProgram({.argv = words});
    if (run.status != 0 || run.out.empty()) return -1;
    return std::strtod(run.out.c_str(), nullptr) * kBytesPerKilobyte / kBytesPerMegabyte;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
