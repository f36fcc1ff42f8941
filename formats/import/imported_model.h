// What opening a model file yields: the host's mesh, and the notices to tell the user about it
// ("no joints found"). A refusal, saying why the file cannot be opened, is a problems::ProblemError:
// placed in no file by the import, which does not know which file the user named.
#pragma once

#include <string>
#include <vector>

#include "standins/mesh/mesh.h"

namespace importer {

struct ImportedModel {
    modeler::Mesh mesh;
    std::vector<std::string> notices;
    std::vector<std::string> filesRead;  // by an import, the model itself among them; none for mesh JSON
};

}  // namespace importer
