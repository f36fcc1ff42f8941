// The import's answer as it crosses from the child process to the host program: the mesh draft,
// or a refusal with its message, in a compact binary form. What comes back is the host's mesh,
// made straight from the bytes as they are read.
//
// The reader takes the bytes as outside input. It checks every count against the bytes that are
// left before it allocates, and every value against what a mesh file may hold (indices in range,
// finite coordinates, four printable characters per code, tags in code order, texts without NUL),
// so a child that went wrong can make the host refuse the file but never read out of bounds or
// hold a mesh it could not write. An answer it accepts is the one form that writes it back.
//
// Layout, integers little-endian as the machine has them (both ends are this program):
//   "OSTRODM1", then u8 0 and a text (the refusal), or u8 1 and:
//   u32 notice count, the notices; u32 count of the files read, their names;
//   u32 point count, per point three f64;
//   u32 polygon count, per polygon: u32 type, u32 corner count, u32 point index per corner,
//   u32 tag count, per tag u32 code and a text.
//   A text is a u32 byte count and the bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "platform/files/located_problem.h"
#include "platform/importer/imported_model.h"
#include "platform/importer/mesh_draft.h"

namespace importer {

constexpr std::size_t kMaxWireText = 1 << 16;
constexpr std::size_t kMaxWireNotices = 16;
constexpr std::size_t kMaxWireFiles = 4096;
constexpr std::size_t kMaxWireTags = 16;  // per polygon

// The model, or the problem the child met, placed in no file: a value, since no exception crosses
// from one process to the other.
using WireAnswer = std::variant<ImportedModel, files::LocatedProblem>;

std::string EncodeAnswer(const MeshDraft& draft);
std::string EncodeRefusal(const std::string& message);

// Throws files::ProblemError, placed in no file, saying what is wrong with bytes that are no
// answer ("at byte N: ...").
WireAnswer DecodeAnswer(std::string_view bytes);

}  // namespace importer
