// A glTF file read back in the tests, as any reader would take it apart: the JSON, the buffer,
// each accessor's values, and nodes by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/slurp.h"

namespace gltf_test {

struct ReadGltf {  // NOLINT(bugprone-exception-escape): its moves are nlohmann::json's, which throw nothing
    nlohmann::json json;
    std::string bin;

    // A glb's chunks, or a .gltf's JSON and the buffer beside it that its URI names.
    static ReadGltf FromBytes(const std::string& bytes, const std::string& binary = {}) {
        ReadGltf file;
        if (bytes.compare(0, 4, "glTF") == 0) {
            std::uint32_t jsonLength = 0, binLength = 0;
            std::memcpy(&jsonLength, bytes.data() + 12, 4);
            file.json = nlohmann::json::parse(bytes.substr(20, jsonLength));
            if (bytes.size() > 20 + jsonLength) {
                std::memcpy(&binLength, bytes.data() + 20 + jsonLength, 4);
                file.bin = bytes.substr(28 + jsonLength, binLength);
            }
        } else {
            file.json = nlohmann::json::parse(bytes);
            file.bin = binary;
        }
        return file;
    }

    // The accessor's values as doubles, component after component.
    std::vector<double> Values(std::size_t accessor) const {
        const nlohmann::json& a = json["accessors"][accessor];
        const nlohmann::json& view = json["bufferViews"][a["bufferView"].get<std::size_t>()];
        const std::size_t offset = view.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
        const std::string type = a["type"];
        const std::size_t width = type == "SCALAR" ? 1 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 16;
        const int component = a["componentType"];
        std::vector<double> values;
        const char* at = bin.data() + offset;
        for (std::size_t i = 0; i < a["count"].get<std::size_t>() * width; ++i) {
            switch (component) {
                case 5126: {
                    float f;
                    std::memcpy(&f, at + i * 4, 4);
                    values.push_back(f);
                    break;
                }
                case 5125: {
                    std::uint32_t u;
                    std::memcpy(&u, at + i * 4, 4);
                    values.push_back(u);
                    break;
                }
                case 5123: {
                    std::uint16_t u;
                    std::memcpy(&u, at + i * 2, 2);
                    values.push_back(u);
                    break;
                }
                case 5121: values.push_back(static_cast<unsigned char>(at[i])); break;
                default: throw std::runtime_error("unknown component type");
            }
        }
        return values;
    }

    const nlohmann::json& Primitive() const { return json["meshes"][0]["primitives"][0]; }
    std::vector<double> Attribute(const char* name) const {
        return Values(Primitive()["attributes"][name].get<std::size_t>());
    }
    std::vector<double> Indices() const { return Values(Primitive()["indices"].get<std::size_t>()); }

    // The index of the node of that name; -1 for none.
    int Node(const std::string& name) const {
        for (std::size_t i = 0; i < json["nodes"].size(); ++i)
            if (json["nodes"][i].value("name", "") == name) return int(i);
        return -1;
    }
    // The tree below a node in the shape notation "A(B(B_end), C)".
    std::string Tree(int node) const {
        const nlohmann::json& at = json["nodes"][node];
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
        for (const auto& joint : json["skins"][0]["joints"])
            names.push_back(json["nodes"][joint.get<std::size_t>()]["name"]);
        return names;
    }
    std::vector<std::string> ChildNames(int node) const {
        std::vector<std::string> names;
        for (const auto& child : json["nodes"][node].value("children", nlohmann::json::array()))
            names.push_back(json["nodes"][child.get<std::size_t>()]["name"]);
        return names;
    }
};

}  // namespace gltf_test
