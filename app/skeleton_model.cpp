#include "app/skeleton_model.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "plugin/abi/mesh_edit.h"
#include "plugin/hierarchy/unnamed_text.h"

namespace app {
namespace {

constexpr TagType kOstrodType = TagMake("BONE");
constexpr TagType kNameTag = TagMake("BONE");
constexpr TagType kWeightMapTag = TagMake("BNWT");
constexpr int kTop = -1;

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

// The name the tree window shows: the name the Ostrod carries (empty text too), else the window's
// own text for an unnamed Ostrod.
std::string NameOf(const modeler::Polygon& polygon, int ordinal) {
    const auto tag = polygon.tags.find(kNameTag);
    if (tag != polygon.tags.end()) return tag->second;
    char text[32];
    UnnamedTextFormat(text, sizeof text, ordinal);
    return text;
}

std::optional<std::string> WeightMapOf(const modeler::Polygon& polygon) {
    const auto tag = polygon.tags.find(kWeightMapTag);
    if (tag == polygon.tags.end()) return std::nullopt;
    return tag->second;
}

// The window's links, made in polygon order: each Ostrod under the first Ostrod whose tip is its
// start, as long as that one still reaches the top level at that moment. A link onto the Ostrod's
// own subtree is made all the same and closes a chain, as the window's build does.
class Hierarchy {
public:
    explicit Hierarchy(const std::vector<modeler::Polygon>& ostrods) : parent_(ostrods.size(), kTop) {
        std::unordered_map<PointId, int> firstTip;
        for (std::size_t at = 0; at < ostrods.size(); ++at)
            if (ostrods[at].points.size() > 1) firstTip.try_emplace(ostrods[at].points[1], static_cast<int>(at));
        for (std::size_t at = 0; at < ostrods.size(); ++at) {
            if (ostrods[at].points.empty()) continue;
            const auto tip = firstTip.find(ostrods[at].points[0]);
            if (tip != firstTip.end() && DepthOf(tip->second)) parent_[at] = tip->second;
        }
    }

    // Steps up to the top level; none when the way up goes round a closed chain.
    std::optional<int> DepthOf(int at) const {
        for (std::size_t steps = 0; steps <= parent_.size(); ++steps) {
            if (parent_[static_cast<std::size_t>(at)] == kTop) return static_cast<int>(steps);
            at = parent_[static_cast<std::size_t>(at)];
        }
        return std::nullopt;
    }

private:
    std::vector<int> parent_;
};

Coordinates Of(const Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

Side SideOfName(const std::string& name) {
    if (Names(name, kLeftWords)) return Side::Left;
    if (Names(name, kRightWords)) return Side::Right;
    return Side::Centre;
}

std::vector<DrawnOstrod> OstrodsOf(const modeler::Mesh& mesh) {
    std::vector<modeler::Polygon> ostrods;
    for (const modeler::Polygon& polygon : mesh.Polygons())
        if (polygon.type == kOstrodType) ostrods.push_back(polygon);
    const Hierarchy hierarchy(ostrods);
    std::vector<DrawnOstrod> drawn;
    for (std::size_t at = 0; at < ostrods.size(); ++at) {
        DrawnOstrod ostrod;
        for (std::size_t end = 0; end < std::min<std::size_t>(2, ostrods[at].points.size()); ++end) {
            const modeler::Point* point = mesh.FindPoint(ostrods[at].points[end]);
            if (!point) break;
            ostrod.ends.push_back(Of(point->position));
        }
        if (ostrod.ends.empty()) continue;
        ostrod.name = NameOf(ostrods[at], static_cast<int>(at) + 1);
        ostrod.weightMap = WeightMapOf(ostrods[at]);
        ostrod.depth = hierarchy.DepthOf(static_cast<int>(at));
        ostrod.side = SideOfName(ostrod.name);
        drawn.push_back(std::move(ostrod));
    }
    return drawn;
}

}  // namespace app
