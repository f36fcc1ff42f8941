// Finding places in JSON text: where a value starts, on which line, and where brackets nest too
// deep. Works on text that is valid at least up to the place asked for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace modeler {

// A step into a JSON value: an object member by key or an array element by index.
using JsonStep = std::variant<std::string, std::size_t>;
using JsonPath = std::vector<JsonStep>;

// The offset where the value at the path starts; where a step cannot be taken, the start of the
// value it would have been taken from.
std::size_t LocateValue(std::string_view text, const JsonPath& path);
// The 1-based line holding the byte at the offset.
int LineAt(std::string_view text, std::size_t offset);
// The offset of the first bracket that opens more than maxDepth containers, if any.
std::optional<std::size_t> FirstTooDeep(std::string_view text, int maxDepth);

}  // namespace modeler
