// Scripted sessions made from a seed: a mesh of Ostrod forests with faces and free points, a
// script of the window's inputs and the host options that inject refusals and failures. The same
// seed gives the same bytes on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pe32 {

struct GeneratedSession {
    std::string mesh;    // the mesh file's text (JSON)
    std::string script;  // the script file's text
    std::vector<std::string> options;
};

GeneratedSession GenerateSession(std::uint32_t seed);

}  // namespace pe32
