// A folder of this benchmark run's files, made on first use and gone when the run ends.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

Scratch& Files();

}  // namespace bench
