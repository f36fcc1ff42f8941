#include "app/skeleton_model.h"

#include <algorithm>
#include <string_view>

#include "reference/hierarchy/ostrod_hierarchy.h"

namespace app {
namespace {

// A side is named, once a namespace before the last ':' or '|' is set aside ("mixamorig:LeftArm",
// "Armature|Hand.L"), by a letter after a dot or an underscore at the end ("Hand.L", "arm_l"), an
// underscore's letter inside ("B_Finger3_L_2") or at the start ("L_Hand"), or by a word at the end
// or at the start: one that starts with a capital ("HandLeft", "LeftArm") or stands apart from
// other letters ("hand_left", "left_arm"), so that "Upright" is no right hand and "Leftover" no
// left one.
struct SideWords {
    char letter;
    std::string_view word;
};
constexpr SideWords kLeftWords{'L', "Left"};
constexpr SideWords kRightWords{'R', "Right"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetterOf(char c, char letter) { return c == letter || c == Lower(letter); }

std::string_view Unqualified(std::string_view name) {
    const std::size_t colon = name.find_last_of(":|");
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool EndsWithLetter(std::string_view name, char letter) {
    if (name.size() < 2) return false;
    const char before = name[name.size() - 2];
    return (before == '.' || before == '_') && IsLetterOf(name.back(), letter);
}

bool StartsWithLetter(std::string_view name, char letter) {
    return name.size() > 2 && IsLetterOf(name[0], letter) && name[1] == '_';
}

bool HoldsLetter(std::string_view name, char letter) {
    for (std::size_t at = 1; at + 1 < name.size(); ++at)
        if (name[at - 1] == '_' && IsLetterOf(name[at], letter) && name[at + 1] == '_') return true;
    return false;
}

// The word in either case at `at`, standing apart: capitalised, or after no letter.
bool WordAt(std::string_view name, std::size_t at, std::string_view word) {
    if (name.size() < at + word.size()) return false;
    const std::string_view part = name.substr(at, word.size());
    if (part == word) return true;
    return Lower(part[0]) == Lower(word[0]) && part.substr(1) == word.substr(1) && (at == 0 || !IsLetter(name[at - 1]));
}

bool EndsWithWord(std::string_view name, std::string_view word) {
    return name.size() >= word.size() && WordAt(name, name.size() - word.size(), word);
}

// At the start the word must end where a new word begins: "LeftArm", "left_arm", not "Leftover".
bool StartsWithWord(std::string_view name, std::string_view word) {
    if (!WordAt(name, 0, word)) return false;
    return name.size() == word.size() || !IsLower(name[word.size()]);
}

bool Names(const std::string& full, const SideWords& side) {
    const std::string_view name = Unqualified(full);
    return EndsWithLetter(name, side.letter) || HoldsLetter(name, side.letter) || StartsWithLetter(name, side.letter) ||
           EndsWithWord(name, side.word) || StartsWithWord(name, side.word);
}

std::string NameOf(const modeler::Polygon& polygon, std::size_t ordinal) {
    const auto tag = polygon.tags.find(kNameTag);
    return hierarchy_model::ShownName(tag != polygon.tags.end() ? &tag->second : nullptr, ordinal);
}

std::optional<std::string> WeightMapOf(const modeler::Polygon& polygon) {
    const auto tag = polygon.tags.find(kWeightMapTag);
    if (tag == polygon.tags.end()) return std::nullopt;
    return tag->second;
}

Coordinates Of(const Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

Side SideOfName(const std::string& name) {
    if (Names(name, kLeftWords)) return Side::Left;
    if (Names(name, kRightWords)) return Side::Right;
    return Side::Centre;
}

std::vector<DrawnOstrod> OstrodsOf(const modeler::Mesh& mesh) {
    // The hierarchy is the Ostrods' alone, so it is given only them, in scan order: the outline of
    // every polygon of a large mesh would be many megabytes made for a few hundred Ostrods.
    const modeler::PolygonRange polygons = mesh.Polygons();
    std::vector<hierarchy_model::PolygonOutline> outlines;
    std::vector<std::size_t> places;
    std::size_t place = 0;
    for (const modeler::Polygon& polygon : polygons) {
        if (polygon.type == kOstrodType) {
            outlines.push_back({polygon.type, polygon.points});
            places.push_back(place);
        }
        ++place;
    }
    const hierarchy_model::OstrodHierarchy hierarchy(outlines);
    std::vector<DrawnOstrod> drawn;
    for (std::size_t at = 0; at < hierarchy.Count(); ++at) {
        const modeler::Polygon polygon = polygons[places[hierarchy.PolygonOf(at)]];
        DrawnOstrod ostrod;
        for (std::size_t end = 0; end < std::min<std::size_t>(2, polygon.points.size()); ++end) {
            const modeler::Point* point = mesh.FindPoint(polygon.points[end]);
            if (!point) break;
            ostrod.ends.push_back(Of(point->position));
        }
        if (ostrod.ends.empty()) continue;
        ostrod.name = NameOf(polygon, at + 1);
        ostrod.weightMap = WeightMapOf(polygon);
        if (const std::optional<std::size_t> depth = hierarchy.DepthOf(at)) ostrod.depth = static_cast<int>(*depth);
        ostrod.inClosedChain = hierarchy.OnRing(at);
        ostrod.side = SideOfName(ostrod.name);
        drawn.push_back(std::move(ostrod));
    }
    return drawn;
}

}  // namespace app
