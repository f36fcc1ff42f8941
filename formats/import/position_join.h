// Joining the vertices of a mesh that have the same position: each vertex is told the first
// vertex with its position, itself when it is the first. "The same position" is the same numbers,
// bit for bit, as in the file before any transform, with -0 taken as 0. Where the vertices carry
// weights, two of one position are joined only where their weights are the same too, so that a
// seam (one position, two weights) keeps a vertex, and later a point, for each weight.
//
// An open-addressed table of vertex numbers, each the first of its position, kept small (four
// bytes a slot, at least one and a half slots a vertex): a mesh of many vertices makes it larger
// than the caches, and then every read of it, and of a vertex a slot names, is a trip to memory.
// So the slot a vertex will look at is fetched a few vertices ahead, for those trips to overlap
// instead of following one another; and a slot keeps, in the bits its vertex number leaves free, a
// few bits of its position's hash, so that a vertex is read only where those bits agree (nearly
// always the same position), not for every slot passed on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <assimp/vector3.h>

namespace importer {

// The weights of each vertex of a mesh, the vertices' lists end to end: vertex v's entries are
// entries[first[v]] up to entries[first[v + 1]], in the order of the mesh's bones, none of 0.
struct VertexWeights {
    struct Entry {
        std::uint32_t joint;
        float weight;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::vector<std::uint32_t> first;  // one more than the vertices
    std::vector<Entry> entries;

    // The same entries, bit for bit, in the same order.
    bool Same(std::uint32_t a, std::uint32_t b) const;
};

class PositionJoin {
public:
    // firstOf has count entries; count is less than 2^32. `weights`, when given, has the
    // vertices' weights.
    void Join(const aiVector3D* vertices, std::size_t count, std::uint32_t* firstOf,
              const VertexWeights* weights = nullptr);

private:
    std::vector<std::uint32_t> slots_;  // kept from one mesh to the next
};

}  // namespace importer
