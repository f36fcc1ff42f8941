// The import module's one entry (import_module.h): the import of assimp_import.h, handed out.
#include "platform/importer/assimp_import.h"
#include "platform/importer/import_module.h"

namespace importer {
namespace {

ImportedModel ImportWithinLimits(const std::string& path) { return ImportInChild(path); }

constexpr ImportEntry kEntry{kImportEntryVersion, sizeof(ImportEntry), sizeof(ImportedModel), ImporterClaims,
                             ImportWithinLimits};

}  // namespace
}  // namespace importer

extern "C" const importer::ImportEntry* ostrod_import_entry() { return &importer::kEntry; }
