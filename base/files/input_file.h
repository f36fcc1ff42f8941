// Reading an input file whole (a mesh file, a script) so that any path at all is answered with
// its problem in plain words: a folder, a loop of links, a name too long, a folder that may not be
// entered, a device that never ends, a file that is not text.
#pragma once

#include <cstddef>
#include <string>

namespace files {

// More than this is not a mesh or a script of ours: reading stops as soon as it is passed.
constexpr std::size_t kMaxInputBytes = std::size_t{1} << 30;
// The text read has room for at least this many bytes past its end (its capacity), so that a
// parser that reads ahead in blocks can read it where it is.
constexpr std::size_t kReadAheadBytes = 64;

// The file's bytes; "-" reads standard input. A NUL byte ends the reading, since neither a mesh
// file nor a script holds one (a file in UTF-16 does). Throws ProblemError naming `name` (the
// path, "<stdin>" for standard input) and, for a NUL, its line.
// `limit` is the program's own but where a test sets a smaller one.
std::string ReadInputFile(const std::string& path, const std::string& name, std::size_t limit = kMaxInputBytes);

// The plain words for what the system answered when a file was opened ("no such file",
// "permission denied", ...), the same on every platform.
std::string OpenProblem(int error);

}  // namespace files
