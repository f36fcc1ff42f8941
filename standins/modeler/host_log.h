// How the host's log writes what the module passed it: numbers exactly, texts and codes without
// control characters.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/abi/mesh_edit.h"

namespace modeler {

// In double quotes, '"' and '\' escaped, display codes as base/text/visible_text.h shows them: the
// same in every locale, for the scripts that read the log.
std::string QuotedForLog(const char* text);
// The four letters when they are printable, else the code in hexadecimal.
std::string CodeForLog(TagType tag);
// " 123": an id as an argument.
std::string IdArgument(std::uint32_t id);

}  // namespace modeler
