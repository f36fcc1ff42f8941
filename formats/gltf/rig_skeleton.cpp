#include "formats/gltf/rig_skeleton.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <span>
#include <unordered_map>

#include "base/problems/located_problem.h"
#include "base/text/utf8.h"
#include "base/text/visible_text.h"
#include "formats/gltf/frame_math.h"
#include "plugin/abi/ostrod_vocabulary.h"
#include "reference/hierarchy/ostrod_hierarchy.h"

namespace gltf {
namespace {

using hierarchy_model::OstrodHierarchy;

constexpr std::size_t kNamesListed = 5;
constexpr const char* kEndSuffix = "_end";
constexpr const char* kArmatureName = "Armature";
constexpr const char* kMeshName = "Mesh";
constexpr std::size_t kNumberDigits = 3;  // ".001"

// Items of a notice, the first few and a count of the rest.
std::string Listed(const std::vector<std::string>& items) { return text::ListedItems(items, kNamesListed); }

// An Ostrod of the mesh, in scan order.
struct Ostrod {
    modeler::Polygon polygon;
    std::string name;              // as the window shows it
    std::size_t joint = kNoJoint;  // none for one left out
    bool leadsOn = false;          // another exported Ostrod hangs from it
};

const std::string* TagOf(const modeler::Polygon& polygon, TagType tag) {
    const auto found = polygon.tags.find(tag);
    return found == polygon.tags.end() ? nullptr : &found->second;
}

// The window's name for it, an empty one taken for none: a joint needs a name that tools can bind to.
std::string NameOf(const modeler::Polygon& polygon, std::size_t ordinal) {
    const std::string* name = TagOf(polygon, kNameTag);
    return hierarchy_model::ShownName(name != nullptr && !name->empty() ? name : nullptr, ordinal);
}

// The joints as the Ostrods first name them, with their parents and children, before they are
// put in depth-first order.
struct Draft {
    std::vector<Ostrod> ostrods;
    std::vector<std::vector<std::size_t>> jointOstrods;  // per draft joint, in scan order
    std::vector<std::size_t> parentOstrod;               // per draft joint; kNoJoint for a root
    std::vector<std::vector<std::size_t>> jointsBelow;   // per Ostrod: the draft joints that hang from it
};

void RefuseRings(const std::vector<Ostrod>& ostrods, const OstrodHierarchy& tree) {
    std::vector<std::string> hidden;
    for (std::size_t o = 0; o < ostrods.size(); ++o)
        if (!tree.Shown(o)) hidden.push_back(ostrods[o].name);
    if (hidden.empty()) return;
    throw problems::ProblemError(
        "the Ostrods " + text::ListedQuoted(hidden, kNamesListed) +
        " are in a closed chain of tips, or hang from one: a chain that comes round to itself has no root, so "
        "the skeleton has no tree to export (detach one of its Ostrods to the top level first)");
}

Draft DraftOf(const modeler::Mesh& mesh, std::vector<std::string>& notices) {
    Draft draft;
    std::vector<hierarchy_model::PolygonOutline> outlines;
    std::size_t place = 0;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        ++place;
        if (polygon.type != kOstrodType) continue;
        draft.ostrods.push_back({polygon, NameOf(polygon, draft.ostrods.size() + 1)});
        outlines.push_back({polygon.type, std::span<const PointId>(polygon.points)});
    }
    const OstrodHierarchy tree(outlines);
    RefuseRings(draft.ostrods, tree);

    // Draft joints by start point and name: the point's id in four bytes, then the name.
    std::unordered_map<std::string, std::size_t> jointOf;
    std::size_t leftOut = 0;
    for (std::size_t o = 0; o < draft.ostrods.size(); ++o) {
        Ostrod& ostrod = draft.ostrods[o];
        if (ostrod.polygon.points.size() < 2) {
            ++leftOut;
            continue;
        }
        const PointId start = ostrod.polygon.points[0];
        std::string key(reinterpret_cast<const char*>(&start), sizeof start);
        key += ostrod.name;
        const auto [found, fresh] = jointOf.try_emplace(std::move(key), draft.jointOstrods.size());
        ostrod.joint = found->second;
        if (fresh) {
            draft.jointOstrods.emplace_back();
            const std::size_t parent = tree.ParentOf(o);
            draft.parentOstrod.push_back(parent == OstrodHierarchy::kTop ? kNoJoint : parent);
        }
        draft.jointOstrods[ostrod.joint].push_back(o);
    }
    draft.jointsBelow.resize(draft.ostrods.size());
    for (std::size_t joint = 0; joint < draft.parentOstrod.size(); ++joint) {
        if (draft.parentOstrod[joint] == kNoJoint) continue;
        draft.ostrods[draft.parentOstrod[joint]].leadsOn = true;
        draft.jointsBelow[draft.parentOstrod[joint]].push_back(joint);
    }
    if (leftOut > 0)
        notices.push_back(std::to_string(leftOut) + (leftOut == 1 ? " Ostrod has" : " Ostrods have") +
                          " fewer than two points, so no tip: left out of the skeleton");
    return draft;
}

// The first readable space of the Ostrods in scan order, Ostrods that say another told of; where
// none has one, the mesh's first polygon's.
std::optional<rig::RigSpace> SpaceOf(const modeler::Mesh& mesh, const std::vector<Ostrod>& ostrods,
                                     std::vector<std::string>& notices) {
    std::optional<rig::RigSpace> space;
    bool disagree = false;
    for (const Ostrod& ostrod : ostrods) {
        const std::string* text = TagOf(ostrod.polygon, rig::kRigSpaceTag);
        if (text == nullptr) continue;
        const std::optional<rig::RigSpace> read = rig::ReadRigSpace(*text);
        if (!read) continue;
        if (!space) space = read;
        else if (*read != *space) disagree = true;
    }
    if (disagree)
        notices.push_back("the Ostrods' rig spaces (\"RIGS\") differ: the first in scan order is the one exported");
    if (!space && !mesh.Polygons().empty()) {
        const modeler::Tags& first = mesh.TagsOf(0);
        if (const auto text = first.find(rig::kRigSpaceTag); text != first.end())
            space = rig::ReadRigSpace(text->second);
    }
    return space;
}

// Each joint's map: the first that its Ostrods' "BNWT" names, in scan order, and only for the first
// joint in the skin's order that takes it.
void ChooseWeightMaps(const modeler::Mesh& mesh, const Draft& draft, const std::vector<std::size_t>& order,
                      Skeleton& skeleton) {
    std::vector<std::string> noMap, several, shared;
    std::unordered_map<const modeler::WeightMap*, std::size_t> takenBy;
    const auto note = [](std::vector<std::string>& list, const std::string& item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    };
    for (std::size_t index = 0; index < order.size(); ++index) {
        SkeletonJoint& joint = skeleton.joints[index];
        const modeler::WeightMap* chosen = nullptr;
        for (const std::size_t o : draft.jointOstrods[order[index]]) {
            const std::string* named = TagOf(draft.ostrods[o].polygon, kWeightMapTag);
            if (named == nullptr || named->empty()) continue;
            const modeler::WeightMap* map = mesh.FindWeightMap(*named);
            if (map == nullptr) note(noMap, text::QuotedText(*named));
            else if (chosen == nullptr) chosen = map;
            else if (map != chosen) note(several, text::QuotedText(joint.name));
        }
        if (chosen == nullptr) continue;
        if (const auto [first, fresh] = takenBy.try_emplace(chosen, index); !fresh) {
            note(shared, text::QuotedText(chosen->name) + " (by " +
                             text::QuotedText(skeleton.joints[first->second].name) + ")");
            continue;
        }
        joint.weights = chosen;
    }
    if (!noMap.empty())
        skeleton.notices.push_back("weight map names that name no weight map of the mesh weigh nothing: " +
                                   Listed(noMap));
    if (!several.empty())
        skeleton.notices.push_back("joints whose Ostrods name several weight maps take the first in scan order: " +
                                   Listed(several));
    if (!shared.empty())
        skeleton.notices.push_back(
            "weight maps named by more than one joint weigh the first of them only, the others nothing: " +
            Listed(shared));
}

// Names of the file's nodes, each unique: a name asked for is given as it is when no earlier one
// has it and no later one may (the reserved), else with the first free number.
class UniqueNames {
public:
    // Names that are given as they are when asked for first.
    void Reserve(const std::string& name) { reserved_.insert(name); }
    std::string Take(const std::string& wanted);
    // The names that were changed, as "wanted" -> "given", in the order they were asked for.
    const std::vector<std::pair<std::string, std::string>>& Changed() const { return changed_; }

private:
    std::set<std::string> reserved_;
    std::set<std::string> given_;
    std::vector<std::pair<std::string, std::string>> changed_;
};

// The text as valid UTF-8: each byte that begins no well-formed character is U+FFFD.
std::string ValidUtf8(const std::string& text) {
    if (text::IsValid(text)) return text;
    std::string valid;
    for (std::size_t at = 0; at < text.size();) {
        const text::Decoded decoded = text::DecodeAt(text, at);
        if (decoded.valid) valid.append(text, at, decoded.length);
        else text::AppendUtf8(valid, U'\uFFFD');
        at += decoded.length;
    }
    return valid;
}

std::string UniqueNames::Take(const std::string& wanted) {
    if (!given_.contains(wanted)) {
        given_.insert(wanted);
        return wanted;
    }
    // "Hand.L.001" counts on from "Hand.L".
    std::string stem = wanted;
    const std::size_t dot = wanted.rfind('.');
    if (dot != std::string::npos && wanted.size() - dot - 1 >= kNumberDigits &&
        wanted.find_first_not_of("0123456789", dot + 1) == std::string::npos)
        stem = wanted.substr(0, dot);
    for (unsigned number = 1;; ++number) {
        char digits[16];
        std::snprintf(digits, sizeof digits, ".%03u", number);
        std::string name = stem + digits;
        if (given_.contains(name) || reserved_.contains(name)) continue;
        given_.insert(name);
        changed_.emplace_back(wanted, name);
        return name;
    }
}

}  // namespace

Skeleton FindSkeleton(const modeler::Mesh& mesh) {
    Skeleton skeleton;
    Draft draft = DraftOf(mesh, skeleton.notices);
    const std::size_t count = draft.jointOstrods.size();

    // Depth-first, children in the scan order of the Ostrods they hang from.
    std::vector<std::size_t> order;  // draft joints
    std::vector<std::size_t> indexOf(count, kNoJoint);
    order.reserve(count);
    std::vector<std::size_t> stack;
    for (std::size_t root = count; root-- > 0;)
        if (draft.parentOstrod[root] == kNoJoint) stack.push_back(root);
    while (!stack.empty()) {
        const std::size_t joint = stack.back();
        stack.pop_back();
        indexOf[joint] = order.size();
        order.push_back(joint);
        const std::vector<std::size_t>& ostrods = draft.jointOstrods[joint];
        for (auto o = ostrods.rbegin(); o != ostrods.rend(); ++o)
            for (auto below = draft.jointsBelow[*o].rbegin(); below != draft.jointsBelow[*o].rend(); ++below)
                stack.push_back(*below);
    }

    UniqueNames names;
    bool repaired = false;
    const auto valid = [&repaired](const std::string& name) {
        std::string text = ValidUtf8(name);
        repaired = repaired || text != name;
        return text;
    };
    for (const std::size_t joint : order) names.Reserve(valid(draft.ostrods[draft.jointOstrods[joint][0]].name));

    skeleton.joints.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        const std::vector<std::size_t>& ostrods = draft.jointOstrods[order[index]];
        SkeletonJoint& joint = skeleton.joints[index];
        const Ostrod& first = draft.ostrods[ostrods[0]];
        joint.name = names.Take(valid(first.name));
        joint.start = first.polygon.points[0];
        const std::size_t parentOstrod = draft.parentOstrod[order[index]];
        if (parentOstrod != kNoJoint) joint.parent = indexOf[draft.ostrods[parentOstrod].joint];
        for (const std::size_t o : ostrods) {
            const modeler::Polygon& polygon = draft.ostrods[o].polygon;
            skeleton.segments.push_back({polygon.points[0], polygon.points[1], index});
            if (!joint.rotation)
                if (const std::string* frame = TagOf(polygon, rig::kBindFrameTag))
                    if (const auto rotation = rig::ReadBindFrame(*frame)) joint.rotation = Normalized(*rotation);
        }
    }
    // The ends, in the order of the nodes they hang from, after every joint's name.
    for (std::size_t index = 0; index < count; ++index) {
        for (const std::size_t o : draft.jointOstrods[order[index]]) {
            if (!draft.ostrods[o].leadsOn) {
                skeleton.joints[index].children.push_back(Skeleton::kEnd + skeleton.ends.size());
                skeleton.ends.push_back({"", index, draft.ostrods[o].polygon.points[1]});
            }
            for (const std::size_t below : draft.jointsBelow[o])
                skeleton.joints[index].children.push_back(indexOf[below]);
        }
    }
    for (SkeletonEnd& end : skeleton.ends) end.name = names.Take(skeleton.joints[end.joint].name + kEndSuffix);

    skeleton.armatureName = names.Take(kArmatureName);
    skeleton.meshName = names.Take(kMeshName);
    if (repaired) skeleton.notices.push_back("names that are not UTF-8 have U+FFFD for each byte that is not");
    if (!names.Changed().empty()) {
        std::vector<std::string> changed;
        for (const auto& [wanted, given] : names.Changed())
            changed.push_back(text::QuotedText(wanted) + " as " + text::QuotedText(given));
        skeleton.notices.push_back("names used by more than one node are made unique: " + Listed(changed));
    }
    skeleton.space = SpaceOf(mesh, draft.ostrods, skeleton.notices);
    ChooseWeightMaps(mesh, draft, order, skeleton);
    return skeleton;
}

}  // namespace gltf
