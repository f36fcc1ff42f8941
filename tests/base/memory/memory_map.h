// What the system says of this process's memory, for the tests of large pages and present pages:
// whether it has large pages at all, the mapping that holds an address (its name, whether advised
// for them), and which pages are present.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace memory_test {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

// Whether the system backs advised memory with large pages at all.
inline bool SystemHasLargePages() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    return text.find("[always]") != std::string::npos || text.find("[madvise]") != std::string::npos;
}

// The system's map of the process at the mapping that holds the address: its name ("[heap]") and
// whether it is advised for large pages.
struct MappingAt {
    std::string name;
    bool advised = false;
};
inline MappingAt MappingOf(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    MappingAt found;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
            if (inside) {
                const std::size_t name = line.find_last_of(' ');
                found.name = line.substr(name + 1);
            }
        } else if (inside && line.starts_with("VmFlags:")) {
            found.advised = line.find(" hg") != std::string::npos;
            return found;
        }
    }
    return found;
}

inline bool AdvisedAt(const void* address) { return MappingOf(address).advised; }

// Whether each of the count pages from that one on is present; empty if the system does not say.
inline std::vector<bool> Present(const char* firstPage, std::size_t count) {
    std::vector<unsigned char> flags(count);
    if (mincore(const_cast<char*>(firstPage), count * std::size_t(getpagesize()), flags.data()) != 0) return {};
    std::vector<bool> present;
    for (const unsigned char flag : flags) present.push_back((flag & 1) != 0);
    return present;
}

}  // namespace memory_test
