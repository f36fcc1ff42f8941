/*
 * Turns operations, positions, ids, texts and tag codes into the pieces of text that HostEdit
 * joins into log lines, each built from its arguments alone.
 */
#include "platform/modeler/host_log.h"

#include <charconv>
#include <cstdio>

#include "platform/modeler/host.h"
#include "platform/modeler/mesh.h"

namespace modeler {
namespace {

// In the order of HostOp's values, since HostOpName indexes with the value and checks no range.
constexpr const char* kOpNames[kHostOpCount] = {
    "beginEdit",   "endEdit",     "scanPoints", "scanPolygons",     "queryPoint",    "queryPolygon",
    "createPoint", "removePoint", "movePoint",  "setPolygonPoints", "setPolygonTag", "getPolygonTag",
};

}  // namespace

const char* HostOpName(HostOp op) { return kOpNames[std::size_t(op)]; }

std::string ExactNumber(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatPosition(const Vec3& p) {
    return "(" + ExactNumber(p.x) + ", " + ExactNumber(p.y) + ", " + ExactNumber(p.z) + ")";
}

std::string QuotedForLog(const char* text) {
    std::string out = "\"";
    // Read as unsigned so that bytes from 0x80 up are not taken for control characters where char
    // is signed; they pass through unchanged, while a tab becomes \x09.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == '"' || *c == '\\') {
            out += '\\';
            out += char(*c);
        } else if (*c < 0x20 || *c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(*c));
            out += escaped;
        } else {
            out += char(*c);
        }
    }
    return out + "\"";
}

std::string CodeForLog(TagType tag) {
    const std::string text = TagText(tag);
    for (const char c : text) {
        // Whether char is signed or not, a byte above 0x7F is caught by one of the two tests.
        if (c < 0x20 || c > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", unsigned(tag));
            return hex;
        }
    }
    return text;
}

std::string IdArgument(std::uint32_t id) { return " " + std::to_string(id); }

}  // namespace modeler
