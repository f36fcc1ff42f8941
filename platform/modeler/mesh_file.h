// Mesh files: the JSON form of a mesh, read with every value checked and written so that it
// reads back exactly.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/modeler/mesh.h"

namespace modeler {

constexpr std::size_t kMaxPolygonPoints = 1023;
constexpr std::size_t kMaxMeshElements = 4'000'000;  // points, and separately polygons
// A mesh file nests four deep (file, polygon list, polygon, its tags); anything far deeper is
// not a mesh, and is refused before a parser has to descend into it.
constexpr int kMaxNesting = 8;

// Where a mesh file went wrong: line 1-based, 0 when the file could not be read at all.
struct MeshFileError {
    std::string file;
    int line = 0;
    std::string message;
};
// "FILE:LINE: message", or "FILE: message" without a line.
std::string Describe(const MeshFileError& error);

class MeshFileException : public std::runtime_error {
public:
    explicit MeshFileException(MeshFileError error);
    const MeshFileError& Error() const { return error_; }

private:
    MeshFileError error_;
};

// A mesh file that could not be written; the file at the path is as it was.
class MeshWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both throw MeshFileException. `file` names the text in errors.
Mesh ParseMesh(std::string_view text, const std::string& file);
Mesh ReadMeshFile(const std::string& path);

// One point per line and one polygon per line; tags in code order. Throws MeshWriteError when a
// polygon names a point the mesh does not have.
std::string FormatMesh(const Mesh& mesh);
// Written to TemporaryPathFor(path) and renamed into place. Throws MeshWriteError.
void WriteMeshFile(const Mesh& mesh, const std::string& path);
// Any text written the same way, whole or not at all. Throws MeshWriteError.
void WriteFileWhole(const std::string& text, const std::string& path);
std::string TemporaryPathFor(const std::string& path);

}  // namespace modeler
