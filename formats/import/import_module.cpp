#include "formats/import/import_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>

#include <filesystem>
#include <mutex>

#include "base/files/input_file.h"
#include "base/problems/located_problem.h"

namespace importer {
namespace {

constexpr const char* kWhatItDoes = "it opens every model file other than mesh JSON";

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw problems::ProblemError(path, "cannot load the import module: " + why + "; " + kWhatItDoes);
}

// dlerror's text, without the file's name that it begins with.
std::string LoadError(const std::string& path) {
    std::string why = dlerror();
    if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
    return why;
}

// Why the entry cannot be used, or empty.
std::string CheckEntry(const ImportEntry* entry) {
    if (entry == nullptr) return "its entry answered nothing";
    if (entry->version != kImportEntryVersion)
        return "version " + std::to_string(entry->version) + ", expected " + std::to_string(kImportEntryVersion);
    if (entry->entrySize != sizeof(ImportEntry) || entry->modelSize != sizeof(ImportedModel))
        return "built from other sources than this program";
    if (!entry->claims || !entry->importInChild) return "its entry lacks a function";
    return {};
}

// Looked at before the loader opens it, which would wait for ever on a pipe in its place: only a
// regular file is a module. (Whoever could swap it between the look and the load could replace
// the program itself.)
void CheckModuleFile(const std::string& path) {
    struct stat facts {};
    if (stat(path.c_str(), &facts) != 0) {
        if (errno == ENOENT)
            throw problems::ProblemError(path, std::string("the import module is missing; ") + kWhatItDoes);
        Refuse(path, files::OpenProblem(errno));
    }
    if (!S_ISREG(facts.st_mode)) Refuse(path, "not a regular file");
}

// Never unloaded: what it made (the imported mesh's lists) is the program's to keep.
const ImportEntry& Load() {
    const std::string path = ImportModulePath();
    CheckModuleFile(path);
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) Refuse(path, LoadError(path));
    const auto entryFn = reinterpret_cast<ImportEntryFn>(dlsym(library, OSTROD_IMPORT_ENTRY_SYMBOL));
    if (!entryFn) {
        dlclose(library);
        Refuse(path, "it has no " OSTROD_IMPORT_ENTRY_SYMBOL);
    }
    const ImportEntry* entry = entryFn();
    if (const std::string why = CheckEntry(entry); !why.empty()) {
        dlclose(library);
        Refuse(path, why);
    }
    return *entry;
}

}  // namespace

std::string ImportModuleBeside(const std::string& program) {
    const std::filesystem::path path(program);
    if (!path.is_absolute())
        throw problems::ProblemError(kImportModuleFile,
                                     std::string("the program's own folder, where the import module is, "
                                                 "cannot be found; ") +
                                         kWhatItDoes);
    return (path.parent_path() / kImportModuleFile).string();
}

std::string ImportModulePath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return ImportModuleBeside(error ? std::string() : program.string());
}

// A failed load is tried again at the next need, and says the same.
const ImportEntry& LoadedImport() {
    static std::mutex loading;
    static const ImportEntry* loaded = nullptr;
    const std::lock_guard<std::mutex> lock(loading);
    if (!loaded) loaded = &Load();
    return *loaded;
}

}  // namespace importer
