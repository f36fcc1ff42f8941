#include "app/mesh_notes.h"

#include <map>

#include "app/skeleton_model.h"
#include "base/text/visible_text.h"
#include "reference/hierarchy/ostrod_hierarchy.h"

namespace app {
namespace {

constexpr std::size_t kNamesShown = 5;

// The code with its letters a to z made capitals, letter by letter: no text is made for the
// million polygons whose type is no look-alike.
TagType UpperCode(TagType code) {
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned c = (code >> shift) & 0xFFu;
        // Takes 0x20 from this byte alone: a lower-case letter is at least 0x61, so nothing is
        // borrowed from the bytes above. For example, 0x62 ('b') becomes 0x42 ('B').
        if (c >= 'a' && c <= 'z') code -= TagType(0x20) << shift;
    }
    return code;
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Listed(const std::vector<std::string>& names) { return text::ListedQuoted(names, kNamesShown); }

}  // namespace

std::vector<std::string> OstrodTypeNotes(const modeler::Mesh& mesh) {
    std::size_t ostrods = 0;
    std::map<std::string, std::size_t> lookalikes;  // types that are "BONE" but for case
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        if (polygon.type == kOstrodType) ++ostrods;
        else if (UpperCode(polygon.type) == kOstrodType) ++lookalikes[modeler::TagText(polygon.type)];
    }
    std::vector<std::string> notes;
    if (ostrods == 0) notes.push_back("no polygon has the type \"BONE\": the tree has no Ostrods to show");
    for (const auto& [type, count] : lookalikes)
        notes.push_back(Counted(count, "polygon has", "polygons have") + " the type " + text::QuotedText(type) +
                        ", which is not an Ostrod: types are case-sensitive, and an Ostrod's is \"BONE\"");
    return notes;
}

// A ring hides its own Ostrods and those that hung from it when it closed; which those are depends
// on the polygons' order (an Ostrod linked after the ring closed stays at the top level).
std::optional<std::string> HiddenOstrodsNote(const modeler::Mesh& mesh) {
    std::vector<std::string> inChains, hanging;
    for (const DrawnOstrod& ostrod : OstrodsOf(mesh)) {
        if (!ostrod.depth) (ostrod.inClosedChain ? inChains : hanging).push_back(ostrod.name);
    }
    const std::size_t hidden = inChains.size() + hanging.size();
    if (hidden == 0) return std::nullopt;
    const std::string counted = Counted(hidden, "Ostrod is", "Ostrods are") + " not shown";
    if (hanging.empty()) {
        const bool one = hidden == 1;
        return counted + ": " +
               (one ? "it is in a closed chain of tips, which has" : "they are in closed chains of tips, which have") +
               " no way up to the top level (" + Listed(inChains) + ")";
    }
    return counted + ", with no way up to the top level: " +
           Counted(inChains.size(), "in a closed chain of tips", "in closed chains of tips") + " (" + Listed(inChains) +
           ") and " + std::to_string(hanging.size()) + " hanging from " + (inChains.size() == 1 ? "it" : "them") +
           " (" + Listed(hanging) + ")";
}

}  // namespace app
