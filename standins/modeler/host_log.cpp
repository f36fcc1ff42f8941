/*
 * Turns what the module passes to the host into text for the log: operation names from a table,
 * strings quoted, tags as letters or hexadecimal, ids in decimal.
 */
#include "standins/modeler/host_log.h"

#include <charconv>
#include <cstdio>

#include "base/text/visible_text.h"
#include "standins/mesh/mesh.h"
#include "standins/modeler/host.h"

namespace modeler {
namespace {

// Indexed by the value of HostOp, so the order here must follow that enum's.
constexpr const char* kOpNames[kHostOpCount] = {
    "beginEdit",   "endEdit",     "scanPoints", "scanPolygons",     "queryPoint",    "queryPolygon",
    "createPoint", "removePoint", "movePoint",  "setPolygonPoints", "setPolygonTag", "getPolygonTag",
};

}  // namespace

const char* HostOpName(HostOp op) { return kOpNames[std::size_t(op)]; }

std::string QuotedForLog(const char* text) { return text::QuotedText(text); }

std::string CodeForLog(TagType tag) {
    std::string text = TagText(tag);
    for (const char c : text) {
        // Where char is signed, a byte above 0x7F is negative and the first test catches it; where
        // it is unsigned, the second does.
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
