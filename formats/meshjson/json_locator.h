// Finding places in JSON text: where a value starts, where a key is repeated, and where brackets
// nest too deep. Works on text that is valid at least up to the place asked for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace meshjson {

// A step into a JSON value: an object member by key or an array element by index.
using JsonStep = std::variant<std::string, std::size_t>;
using JsonPath = std::vector<JsonStep>;

// The offset where the value at the path starts; where a step cannot be taken, the start of the
// value it would have been taken from.
std::size_t LocateValue(std::string_view text, const JsonPath& path);
// The offset of the second time the key is written in the object at the path (where the object
// has it once or not at all, the object's start).
std::size_t LocateRepeatedKey(std::string_view text, const JsonPath& object, const std::string& key);
// The offset of the first bracket that opens more than maxDepth containers, if any.
std::optional<std::size_t> FirstTooDeep(std::string_view text, int maxDepth);

}  // namespace meshjson
