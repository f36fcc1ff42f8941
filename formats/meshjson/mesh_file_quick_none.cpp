// A build without simdjson (the PE32 one): every file is read by the reader that words problems.
#include "formats/meshjson/mesh_file_quick.h"

namespace meshjson {

const bool kQuickReader = false;

std::optional<Mesh> ReadMeshQuickly(std::string_view, std::size_t, const MeshLimits&) { return std::nullopt; }

bool QuickReaderRuns(QuickReaderKind) { return false; }

std::optional<Mesh> ReadMeshQuicklyAs(QuickReaderKind, std::string_view, std::size_t, const MeshLimits&) {
    return std::nullopt;
}

}  // namespace meshjson
