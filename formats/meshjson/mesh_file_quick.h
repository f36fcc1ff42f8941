// The mesh file's quick reader: one pass with simdjson, straight into the mesh, where the
// platform has it. It takes every valid mesh file, and gives up at the first problem; the reader
// that finds and words every problem (mesh_file_read.cpp) then reads the file again. It is held to
// that reader: what it takes, that reader takes too, into the same mesh, and the other way round.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "formats/meshjson/mesh_attributes.h"
#include "standins/mesh/mesh.h"

namespace meshjson {

using modeler::Mesh;

// Whether this build has the quick reader; without it, ReadMeshQuickly gives up at once.
extern const bool kQuickReader;

// `text` without its byte-order mark, followed by `readable` more bytes that may be read (but are
// no part of it). nullopt: given up, for the other reader to say why.
// Read with the build of the walk that this processor runs best.
// `limits`: the counts it holds the mesh to (smaller ones for a test of a limit).
std::optional<Mesh> ReadMeshQuickly(std::string_view text, std::size_t readable, const MeshLimits& limits = {});

// The builds of the walk: the one every processor runs, and on x86-64 one for processors with AVX2,
// BMI, PCLMUL and LZCNT (simdjson's "haswell"), which walks faster. They take the same texts into
// the same meshes.
enum class QuickReaderKind { Generic, Avx2 };
// Whether this build has that one and this processor runs it.
bool QuickReaderRuns(QuickReaderKind kind);
// With that build; gives up at once where QuickReaderRuns says no.
std::optional<Mesh> ReadMeshQuicklyAs(QuickReaderKind kind, std::string_view text, std::size_t readable,
                                      const MeshLimits& limits = {});

}  // namespace meshjson
