#include "app/skeleton_model.h"

#include <algorithm>
#include <string_view>

#include "platform/hierarchy_model/ostrod_hierarchy.h"

namespace app {
namespace {

// A side is named by a last letter after a dot or an underscore, or by a last word: one that
// starts with a capital ("HandLeft") or stands after a character that is not a letter
// ("hand_left"), so that "Upright" is no right hand.
struct SideWords {
    char letter;
    std::string_view word;
};
constexpr SideWords kLeftWords{'L', "Left"};
constexpr SideWords kRightWords{'R', "Right"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithLetter(const std::string& name, char letter) {
    if (name.size() < 2) return false;
    const char before = name[name.size() - 2];
    const char last = name.back();
    return (before == '.' || before == '_') && (last == letter || last == Lower(letter));
}

bool EndsWithWord(const std::string& name, std::string_view word) {
    if (name.size() < word.size()) return false;
    const std::size_t at = name.size() - word.size();
    const std::string_view tail(name.data() + at, word.size());
    if (tail == word) return true;
    const bool lowerWord = Lower(tail[0]) == Lower(word[0]) && tail.substr(1) == word.substr(1);
    return lowerWord && (at == 0 || !IsLetter(name[at - 1]));
}

bool Names(const std::string& name, const SideWords& side) {
    return EndsWithLetter(name, side.letter) || EndsWithWord(name, side.word);
}

std::string NameOf(const modeler::Polygon& polygon, std::size_t ordinal) {
    const auto tag = polygon.tags.find(hierarchy_model::kNameTag);
    return hierarchy_model::ShownName(tag != polygon.tags.end() ? &tag->second : nullptr, ordinal);
}

std::optional<std::string> WeightMapOf(const modeler::Polygon& polygon) {
    const auto tag = polygon.tags.find(hierarchy_model::kWeightMapTag);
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
    const modeler::PolygonRange polygons = mesh.Polygons();
    std::vector<hierarchy_model::PolygonOutline> outlines;
    outlines.reserve(polygons.size());
    for (const modeler::Polygon& polygon : polygons) outlines.push_back({polygon.type, polygon.points});
    const hierarchy_model::OstrodHierarchy hierarchy(outlines);
    std::vector<DrawnOstrod> drawn;
    for (std::size_t at = 0; at < hierarchy.Count(); ++at) {
        const modeler::Polygon polygon = polygons[hierarchy.PolygonOf(at)];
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
        ostrod.side = SideOfName(ostrod.name);
        drawn.push_back(std::move(ostrod));
    }
    return drawn;
}

}  // namespace app
