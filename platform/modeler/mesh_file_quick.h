// The mesh file's quick reader: one pass with simdjson, straight into the mesh, where the
// platform has it. It gives up at the first thing it does not take; the reader that finds and
// words every problem (mesh_file_read.cpp) then reads the file again. It is held to that reader:
// what it takes, that reader takes too, into the same mesh.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/modeler/mesh.h"

namespace modeler {

// Whether this build has the quick reader; without it, ReadMeshQuickly gives up at once.
extern const bool kQuickReader;

// `text` without its byte-order mark, followed by `readable` more bytes that may be read (but are
// no part of it). nullopt: given up, for the other reader to say why.
std::optional<Mesh> ReadMeshQuickly(std::string_view text, std::size_t readable);

}  // namespace modeler
