// What opening a model file yields: the host's mesh, and the notices to tell the user about it
// ("no joints found"), or a refusal saying why the file cannot be opened.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/modeler/mesh.h"

namespace importer {

struct ImportedModel {
    modeler::Mesh mesh;
    std::vector<std::string> notices;
    std::vector<std::string> filesRead;  // by an import, the model itself among them; none for mesh JSON
};

// The message names no file: whoever knows the file puts its name in front.
class ImportRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace importer
