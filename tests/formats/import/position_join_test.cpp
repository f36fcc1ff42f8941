// Joining vertices by position, against the plain way of doing it: a map from each position's bits
// to the first vertex there. Counts at the edges of the table's sizes and of the widths the vertex
// numbers take, positions that repeat a lot or never, -0 and 0, and NaNs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "formats/import/position_join.h"

namespace import_test {
namespace {

std::uint32_t BitsOf(float value) {
    if (value == 0.0f) value = 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::vector<std::uint32_t> PlainJoin(const std::vector<aiVector3D>& vertices) {
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> first;
    std::vector<std::uint32_t> firstOf;
    for (const aiVector3D& v : vertices)
        firstOf.push_back(
            first.emplace(std::tuple(BitsOf(v.x), BitsOf(v.y), BitsOf(v.z)), firstOf.size()).first->second);
    return firstOf;
}

std::vector<std::uint32_t> Joined(importer::PositionJoin& join, const std::vector<aiVector3D>& vertices,
                                  const importer::VertexWeights* weights = nullptr) {
    std::vector<std::uint32_t> firstOf(vertices.size(), 0xDEADBEEF);
    join.Join(vertices.data(), vertices.size(), firstOf.data(), weights);
    return firstOf;
}

using Entries = std::vector<importer::VertexWeights::Entry>;

// The plain way with weights: a map from each position's bits and the vertex's weights.
std::vector<std::uint32_t> PlainJoin(const std::vector<aiVector3D>& vertices, const std::vector<Entries>& weights) {
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::vector<std::pair<std::uint32_t, float>>>,
             std::uint32_t>
        first;
    std::vector<std::uint32_t> firstOf;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        std::vector<std::pair<std::uint32_t, float>> own;
        for (const auto& entry : weights[v]) own.emplace_back(entry.joint, entry.weight);
        const aiVector3D& p = vertices[v];
        firstOf.push_back(
            first.emplace(std::tuple(BitsOf(p.x), BitsOf(p.y), BitsOf(p.z), own), firstOf.size()).first->second);
    }
    return firstOf;
}

importer::VertexWeights Packed(const std::vector<Entries>& weights) {
    importer::VertexWeights packed;
    packed.first.push_back(0);
    for (const Entries& own : weights) {
        packed.entries.insert(packed.entries.end(), own.begin(), own.end());
        packed.first.push_back(std::uint32_t(packed.entries.size()));
    }
    return packed;
}

// `distinct` positions on a small grid, drawn at random: few of them repeat a lot, many rarely.
std::vector<aiVector3D> Drawn(std::size_t count, unsigned distinct, std::mt19937& random) {
    std::uniform_int_distribution<unsigned> pick(0, distinct - 1);
    std::vector<aiVector3D> vertices;
    for (std::size_t v = 0; v < count; ++v) {
        const unsigned p = pick(random);
        const unsigned row = p / 97 % 89, layer = p / 97 / 89;
        vertices.emplace_back(float(p % 97), float(row), float(layer) * 0.25f);
    }
    return vertices;
}

TEST(PositionJoin, JoinsAsAMapOfPositionsDoesAtTheEdgesOfItsTablesAndOfTheVertexNumbersWidths) {
    std::mt19937 random(7);
    importer::PositionJoin join;  // one table for every mesh, as the import keeps it
    for (const std::size_t count : {0, 1, 2, 15, 16, 17, 255, 256, 257, 1023, 1024, 1025, 65535, 65536, 65537}) {
        for (const unsigned distinct : {1u, 3u, 5000u, 1u << 30}) {
            const std::vector<aiVector3D> vertices = Drawn(count, distinct, random);
            EXPECT_EQ(Joined(join, vertices), PlainJoin(vertices)) << count << " vertices, " << distinct;
        }
    }
}

// A few weights, drawn for each vertex: none, one joint wholly, two halves, or one joint's weights
// in another order; seams (one position, two weights) come up often on the small grids.
TEST(PositionJoin, WithWeightsJoinsOnlyVerticesOfOnePositionAndTheSameWeightsAtTheEdgesOfItsTables) {
    const Entries kinds[] = {{},
                             {{0, 1.0f}},
                             {{1, 1.0f}},
                             {{0, 0.5f}, {1, 0.5f}},
                             {{1, 0.5f}, {0, 0.5f}},
                             {{0, 0.5f}, {1, std::nextafter(0.5f, 1.0f)}}};
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kinds) - 1);
    importer::PositionJoin join;
    for (const std::size_t count : {0, 1, 2, 15, 16, 17, 1023, 1024, 1025, 65536, 65537}) {
        for (const unsigned distinct : {1u, 40u, 5000u}) {
            const std::vector<aiVector3D> vertices = Drawn(count, distinct, random);
            std::vector<Entries> weights;
            for (std::size_t v = 0; v < count; ++v) weights.push_back(kinds[pick(random)]);
            const importer::VertexWeights packed = Packed(weights);
            EXPECT_EQ(Joined(join, vertices, &packed), PlainJoin(vertices, weights))
                << count << " vertices, " << distinct;
        }
    }
}

TEST(PositionJoin, MinusZeroIsZeroAndANaNJoinsOnlyTheSameNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float otherNan = -nan;
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<aiVector3D> vertices{{0, 0, 0},   {-0.0f, 0, -0.0f}, {tiny, 0, 0}, {-tiny, 0, 0},
                                           {nan, 1, 1}, {otherNan, 1, 1},  {nan, 1, 1},  {0, -0.0f, 0}};
    importer::PositionJoin join;
    EXPECT_EQ(Joined(join, vertices), (std::vector<std::uint32_t>{0, 0, 2, 3, 4, 5, 4, 0}));
}

}  // namespace
}  // namespace import_test
