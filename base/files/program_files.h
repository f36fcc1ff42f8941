// The files the running program is made of: its executable and every library and module mapped
// into it now. No output of the program may be one of them.
#pragma once

#include <string>
#include <vector>

namespace files {

// Their paths as the system loaded them, the executable first.
std::vector<std::string> ProgramFiles();

}  // namespace files
