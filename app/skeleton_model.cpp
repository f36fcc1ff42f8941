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
    explicit Hierarchy(const std::vector<const modeler::Polygon*>& ostrods) : parent_(ostrods.size(), kTop) {
        std::unordered_map<PointId, int> firstTip;
        for (std::size_t at = 0; at < ostrods.size(); ++at)
            if (ostrods[at]->points.size() > 1) firstTip.try_emplace(ostrods[at]->points[1], static_cast<int>(at));
        for (std::size_t at = 0; at < ostrods.size(); ++at) {
            if (ostrods[at]->points.empty()) continue;
            const auto tip = firstTip.find(ostrods[at]->points[0]);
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
    std::vector<const modeler::Polygon*> ostrods;
    for (const modeler::Polygon& polygon : mesh.Polygons())
        if (polygon.type == kOstrodType) ostrods.push_back(&polygon);
    const Hierarchy hierarchy(ostrods);
    std::vector<DrawnOstrod> drawn;
    for (std::size_t at = 0; at < ostrods.size(); ++at) {
        DrawnOstrod ostrod;
        for (std::size_t end = 0; end < std::min<std::size_t>(2, ostrods[at]->points.size()); ++end) {
            const modeler::Point* point = mesh.FindPoint(ostrods[at]->points[end]);
            if (!point) break;
            ostrod.ends.push_back(Of(point->position));
        }
        if (ostrod.ends.empty()) continue;
        ostrod.name = NameOf(*ostrods[at], static_cast<int>(at) + 1);
        ostrod.weightMap = WeightMapOf(*ostrods[at]);
        ostrod.depth = hierarchy.DepthOf(static_cast<int>(at));
        ostrod.side = SideOfName(ostrod.name);
        drawn.push_back(std::move(ostrod));
    }
    return drawn;
}

}  // namespace app
