// The description of the mesh's members against what follows it: the README's table of the mesh
// file, and the limits each reader holds a mesh to, at both edges.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/meshjson/mesh_attributes.h"
#include "formats/meshjson/mesh_file.h"
#include "formats/meshjson/mesh_file_quick.h"

namespace meshjson {
namespace {

// A member's row: its path from the top ("polygons[].type") and whether it is optional.
struct Row {
    std::string path;
    bool optional;
    friend bool operator==(const Row&, const Row&) = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.path << (row.optional ? " (optional)" : "");
}

template <typename Attribute, std::size_t Count>
void AddRows(std::vector<Row>& rows, const std::string& within, const Member<Attribute> (&members)[Count]) {
    for (const Member<Attribute>& member : members)
        rows.push_back({within + std::string(member.key), !member.required});
}

// Every member of the mesh and of what its lists hold, in their order.
std::vector<Row> DescribedRows() {
    std::vector<Row> rows;
    for (const auto& member : kMeshMembers) {
        rows.push_back({std::string(member.key), !member.required});
        const std::string within = std::string(member.key) + "[].";
        switch (member.attribute) {
            case MeshAttribute::Points: break;  // lists of numbers
            case MeshAttribute::Polygons: AddRows(rows, within, kPolygonMembers); break;
            case MeshAttribute::WeightMaps: AddRows(rows, within, kWeightMapMembers); break;
        }
    }
    return rows;
}

// The rows of the table in the README's section on the mesh file: "| `points` | ... |".
std::vector<Row> ReadmeRows() {
    std::ifstream in(OSTROD_README);
    std::string line;
    bool inSection = false;
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        if (line.starts_with("## ")) inSection = line == "## The mesh file";
        if (!inSection || !line.starts_with("| `")) continue;
        const std::size_t end = line.find('`', 3);
        rows.push_back({line.substr(3, end - 3), line.find("optional") != std::string::npos});
    }
    return rows;
}

TEST(MeshAttributes, TheReadmeDescribesEveryMemberInItsOrderSayingWhichAreOptional) {
    EXPECT_EQ(ReadmeRows(), DescribedRows());
}

// Each count held to its limit by both readers, made small for the test: a mesh of as many is
// read whole, one of one more refused, located where the one too many starts.
struct CountLimit {
    const char* name;
    std::string (*text)(std::size_t count);  // each element on a line of its own, from line 2
    std::size_t MeshLimits::*limit;
    std::size_t (*counted)(const Mesh& mesh);
    const char* what;
};

std::string Lines(std::size_t count, const std::string& element) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) lines += (i ? ",\n" : "\n") + element;
    return lines;
}

// A mesh of one point and `count` weight maps, "m0", "m1" ..., each with those weights.
std::string WithWeightMaps(std::size_t count, const std::string& weights) {
    std::string maps;
    for (std::size_t i = 0; i < count; ++i)
        maps += (i ? ",\n" : "\n") + ("{\"name\": \"m" + std::to_string(i)) + "\", \"weights\": " + weights + "}";
    return "{\"points\": [[0, 0, 0]], \"polygons\": [], \"weightMaps\": [" + maps + "]}";
}

const CountLimit kCountLimits[] = {
    {"Points", [](std::size_t n) { return "{\"points\": [" + Lines(n, "[0, 0, 0]") + "], \"polygons\": []}"; },
     &MeshLimits::points, [](const Mesh& mesh) { return mesh.Points().size(); }, "points"},
    {"Polygons",
     [](std::size_t n) {
         return "{\"points\": [[0, 0, 0]], \"polygons\": [" + Lines(n, "{\"type\": \"VRTX\", \"points\": [0]}") + "]}";
     },
     &MeshLimits::polygons, [](const Mesh& mesh) { return mesh.Polygons().size(); }, "polygons"},
    {"WeightMaps", [](std::size_t n) { return WithWeightMaps(n, "[]"); }, &MeshLimits::weightMaps,
     [](const Mesh& mesh) { return mesh.WeightMaps().size(); }, "weight maps"},
    {"WeightsOfEveryMap", [](std::size_t n) { return WithWeightMaps(n, "[[0, 1.0]]"); }, &MeshLimits::weights,
     [](const Mesh& mesh) {
         std::size_t weights = 0;
         for (const modeler::WeightMap& map : mesh.WeightMaps()) weights += map.weights.size();
         return weights;
     },
     "weights in all weight maps"},
};

void PrintTo(const CountLimit& c, std::ostream* out) { *out << c.name; }

class CountLimits : public testing::TestWithParam<CountLimit> {};

TEST_P(CountLimits, AreHeldByBothReadersAtBothEdges) {
    constexpr std::size_t kMost = 5;
    MeshLimits limits;
    limits.*GetParam().limit = kMost;
    const std::string most = GetParam().text(kMost);
    const std::string past = GetParam().text(kMost + 1);
    EXPECT_EQ(GetParam().counted(ParseMeshReference(most, "t.json", limits)), kMost);
    try {
        ParseMeshReference(past, "t.json", limits);
        ADD_FAILURE() << "one past the limit accepted";
    } catch (const problems::ProblemError& e) {
        EXPECT_EQ(e.Problem().line, int(kMost) + 2) << e.what();
        EXPECT_EQ(e.Problem().message, "more than 5 " + std::string(GetParam().what));
    }
    if (!kQuickReader) return;
    const std::optional<Mesh> quick = ReadMeshQuickly(most, 0, limits);
    ASSERT_TRUE(quick);
    EXPECT_EQ(GetParam().counted(*quick), kMost);
    EXPECT_FALSE(ReadMeshQuickly(past, 0, limits));
}

INSTANTIATE_TEST_SUITE_P(Table, CountLimits, testing::ValuesIn(kCountLimits),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace meshjson
