// The checks the import's fuzzers make on one input, shared with the test that replays their
// corpus. Each answers the rules the input broke; none for a good run.
//
// A model file: the first byte picks a format, the rest is the file. It is opened as the host
// program opens it, the import in a child process. Whatever the bytes, the file opens as a mesh
// that a mesh file writes and reads back the same, or is refused with a message naming it; the
// child's answer always makes sense to the caller. A crash or a hang inside assimp is a refusal
// like any other: that the child took it is the point.
//
// An answer: the bytes as a child's answer. Refused, or taken as an answer that encodes back to
// the very same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace import_test {

std::vector<std::string> CheckModelFile(const std::uint8_t* data, std::size_t size);
std::vector<std::string> CheckAnswer(const std::uint8_t* data, std::size_t size);

}  // namespace import_test
