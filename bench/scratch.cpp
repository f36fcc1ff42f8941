/*
 * Names the folder by process id, which keeps runs going on at once apart.
 */
#include "bench/scratch.h"

#include <unistd.h>

namespace bench {

Scratch::Scratch() : dir_(std::filesystem::temp_directory_path() / ("ostrod-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
}

Scratch::~Scratch() {
    // Removal that fails must not throw here.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

Scratch& Files() {
    static Scratch scratch;
    return scratch;
}

}  // namespace bench
