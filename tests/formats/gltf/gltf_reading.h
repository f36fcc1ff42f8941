// A glTF file read back in the tests, as any reader would take it apart (the tests' own reader,
// tests/support/gltf_file.h), with what the export's tests look for: the one primitive's
// attributes, and nodes by name.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/gltf_file.h"

namespace gltf_test {

class ReadGltf : public test_support::GltfFile {
public:
    // A glb's chunks, or a .gltf's JSON and the buffer beside it that its URI names.
    static ReadGltf FromBytes(const std::string& bytes, const std::string& binary = {}) {
        return ReadGltf(GltfFile::FromBytes(bytes, binary));
    }

    // The accessor's values as doubles, component after component.
    std::vector<double> Values(std::size_t accessor) const { return GltfFile::Values(int(accessor)); }

    const nlohmann::json& Primitive() const { return Json()["meshes"][0]["primitives"][0]; }
    std::vector<double> Attribute(const char* name) const {
        return Values(Primitive()["attributes"][name].get<std::size_t>());
    }
    std::vector<double> Indices() const { return Values(Primitive()["indices"].get<std::size_t>()); }

    // The index of the node of that name; -1 for none.
    int Node(const std::string& name) const {
        for (std::size_t i = 0; i < Json()["nodes"].size(); ++i)
            if (Json()["nodes"][i].value("name", "") == name) return int(i);
        return -1;
    }
    // The tree below a node in the shape notation "A(B(B_end), C)".
    std::string Tree(int node) const {
        const nlohmann::json& at = Json()["nodes"][node];
        std::string shape = at.value("name", "");
        if (!at.contains("children")) return shape;
        shape += "(";
        for (std::size_t i = 0; i < at["children"].size(); ++i)
            shape += (i > 0 ? ", " : "") + Tree(at["children"][i].get<int>());
        return shape + ")";
    }
    // The names of the skin's joints, in its order.
    std::vector<std::string> JointNames() const {
        std::vector<std::string> names;
        for (const auto& joint : Json()["skins"][0]["joints"])
            names.push_back(Json()["nodes"][joint.get<std::size_t>()]["name"]);
        return names;
    }
    std::vector<std::string> ChildNames(int node) const {
        std::vector<std::string> names;
        for (const auto& child : Json()["nodes"][node].value("children", nlohmann::json::array()))
            names.push_back(Json()["nodes"][child.get<std::size_t>()]["name"]);
        return names;
    }

private:
    explicit ReadGltf(GltfFile file) : GltfFile(std::move(file)) {}
};

}  // namespace gltf_test
