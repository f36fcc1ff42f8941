// The import as a module of its own (ostrod-import.so, beside the program): assimp and everything
// that reads a model with it, loaded the first time a model file needs it, so that a program that
// only reads mesh JSON never binds assimp at its start. The module and the program are built
// together from these sources; the module's one entry hands out the import's functions, and
// everything else in it stays its own (its version script exports the entry alone).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/import/imported_model.h"

#define OSTROD_IMPORT_ENTRY_SYMBOL "ostrod_import_entry"

namespace importer {

constexpr const char* kImportModuleFile = "ostrod-import.so";
constexpr std::uint32_t kImportEntryVersion = 1;

// What the module hands out: the functions of assimp_import.h, and the sizes of what they exchange,
// so that a module built from other sources is refused rather than misread.
struct ImportEntry {
    std::uint32_t version;
    std::uint32_t entrySize;  // sizeof(ImportEntry)
    std::size_t modelSize;    // sizeof(ImportedModel)
    bool (*claims)(const std::string& extension);
    ImportedModel (*importInChild)(const std::string& path);  // throws problems::ProblemError
};

using ImportEntryFn = const ImportEntry* (*)();

// The module's entry, loaded once and kept until the program ends. Throws problems::ProblemError
// naming the module file when it is missing or cannot be used.
const ImportEntry& LoadedImport();

// Where the program looks for it: the program's own folder, as it finds the toolkit.
std::string ImportModulePath();

// The module beside the program whose path the system gives (empty where it gives none). Throws
// problems::ProblemError for a path that is not absolute: the module is never looked for by its bare
// name, which the current folder or the folders the environment names would answer.
std::string ImportModuleBeside(const std::string& program);

}  // namespace importer
