/*
 * Collects the paths behind the current process in one of two builds: Windows lists its modules,
 * other systems read the executable's link and then walk the loaded objects. An entry that yields
 * no usable path is left out, so a failure shows as a shorter list.
 */
#include "base/files/program_files.h"

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <iterator>
#else
#include <link.h>
#include <unistd.h>

#include <climits>
#endif

namespace files {

#if defined(_WIN32)

std::vector<std::string> ProgramFiles() {
    std::vector<std::string> files;
    HMODULE modules[1024];
    DWORD bytes = 0;
    if (!K32EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &bytes)) bytes = 0;
    // bytes is what the full list needs, which may exceed the array, so the second bound stops at
    // its end.
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < std::size(modules); ++i) {
        char name[MAX_PATH];
        const DWORD length = GetModuleFileNameA(modules[i], name, sizeof name);
        if (length > 0 && length < sizeof name) files.emplace_back(name, length);
    }
    return files;
}

#else

std::vector<std::string> ProgramFiles() {
    std::vector<std::string> files;
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) files.emplace_back(self, std::size_t(length));
    // The executable comes with no name here, and the kernel's own objects with names that are
    // no files.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* into) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(into)->emplace_back(info->dlpi_name);
            // Zero keeps the walk going; another value would end it.
            return 0;
        },
        &files);
    return files;
}

#endif

}  // namespace files
