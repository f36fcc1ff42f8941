// The import's answer for a model the host holds, written member by member from its mesh as the
// child writes one from a scene: the one form an answer that reads back into that model takes, and
// what the tests build answers from.
#pragma once

#include <string>

#include "formats/import/imported_model.h"

namespace import_test {

std::string AnswerOf(const importer::ImportedModel& model);

}  // namespace import_test
