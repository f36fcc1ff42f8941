// The import module's one entry (import_module.h): the import of assimp_import.h, handed out.
#include "formats/import/assimp_import.h"
#include "formats/import/import_module.h"

namespace importer {
namespace {

ImportedModel ImportWithinLimits(const std::string& path) { return ImportInChild(path); }

constexpr ImportEntry kEntry{kImportEntryVersion, sizeof(ImportEntry), sizeof(ImportedModel), ImporterClaims,
                             ImportWithinLimits};

}  // namespace
}  // namespace importer

extern "C" const importer::ImportEntry* ostrod_import_entry() { return &importer::kEntry; }
