// An import module of another version than the program's, which the program must refuse to use.
#include "formats/import/import_module.h"

namespace {

const importer::ImportEntry kEntry{importer::kImportEntryVersion + 1, sizeof(importer::ImportEntry),
                                   sizeof(importer::ImportedModel), nullptr, nullptr};

}  // namespace

extern "C" const importer::ImportEntry* ostrod_import_entry() { return &kEntry; }
