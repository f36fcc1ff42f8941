// Running a program of this build as a user would, in a process of its own, and what it took.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// The folder the benchmarks' program lies in, with the programs of the build.
std::string ProgramFolder();

// Runs the program of that name in the program folder with those arguments, through
// ostrod-bench-peak, its input empty; answers its peak resident size in megabytes, or a negative
// number when it did not exit with status 0.
double RunMeasured(const std::string& program, const std::vector<std::string>& arguments);

// The middle one of the values (the upper of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> values);

// The milliseconds from `start` to now, by the steady clock.
inline double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// RunMeasured of ostrod-host.
inline double RunHost(const std::vector<std::string>& arguments) { return RunMeasured("ostrod-host", arguments); }

}  // namespace bench
