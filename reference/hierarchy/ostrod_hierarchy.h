// The hierarchy the tree window shows for a mesh, written down apart from the plug-in: what the
// plug-in's build is tested against, and what the host program tells and draws of the Ostrods.
// It says the rules again in its own way and on purpose shares no code with the plug-in, so that
// a slip in one is not a slip in both.
//
// The rules, for polygons in the order of the edit's polygon scan:
// - An Ostrod is a polygon of type "BONE", whatever its point count. Its start is its first point;
//   its tip is its second point, so that an Ostrod of one point has a start but no tip, and one
//   without points has neither (it stays at the top level).
// - An Ostrod's parent is the first Ostrod in scan order whose tip is its start, itself included.
//   Ostrods that share a start are siblings; an Ostrod whose start is no tip is at the top level.
// - The links are made one Ostrod at a time in scan order, and a link is made only while the
//   parent can still be reached from the top level. A link onto the Ostrod's own subtree is made
//   all the same: it closes a chain of tips into a ring, and the ring, with all that hangs from it
//   at that moment, can no longer be reached. Those Ostrods are not shown; one linked later whose
//   parent lies in the ring stays at the top level.
// - The top level and every node's children are in scan order.
// - The window names an Ostrod by its "BONE" tag, empty text too; one without it is "Bone N", N its
//   place among all the mesh's Ostrods in scan order, counted from 1.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plugin/abi/mesh_edit.h"
#include "plugin/abi/ostrod_vocabulary.h"

namespace hierarchy_model {

// The name the window shows for the ordinal-th Ostrod (from 1): the text of its "BONE" tag, or
// "Bone N" when it has none (nameTag null).
std::string ShownName(const std::string* nameTag, std::size_t ordinal);

// A polygon as the build reads it.
struct PolygonOutline {
    TagType type = 0;
    std::span<const PointId> points;
};

// The hierarchy of the Ostrods among the polygons, built in time linear in the polygons whatever
// the chains' depth. Ostrods are numbered from 0 in scan order.
class OstrodHierarchy {
public:
    static constexpr std::size_t kTop = static_cast<std::size_t>(-1);

    explicit OstrodHierarchy(std::span<const PolygonOutline> polygons);

    std::size_t Count() const { return ostrods_.size(); }
    // The Ostrod's place among the polygons given.
    std::size_t PolygonOf(std::size_t ostrod) const { return ostrods_[ostrod].polygon; }
    // The Ostrod it was linked under, kTop when none. An Ostrod that is not shown keeps the link it
    // was given before its ring closed: every one of them was given one.
    std::size_t ParentOf(std::size_t ostrod) const { return ostrods_[ostrod].parent; }
    bool Shown(std::size_t ostrod) const { return ostrods_[ostrod].shown; }
    // Whether the Ostrod is one of a closed chain of tips, a ring; an Ostrod not shown that is not
    // hangs from one.
    bool OnRing(std::size_t ostrod) const { return ostrods_[ostrod].onRing; }
    // Steps from the top level (0 for a top-level Ostrod); none for an Ostrod not shown.
    std::optional<std::size_t> DepthOf(std::size_t ostrod) const;

private:
    struct Ostrod {
        std::size_t polygon = 0;
        std::size_t parent = kTop;
        std::size_t depth = 0;
        bool shown = true;
        bool onRing = false;
    };
    void Link(const std::vector<std::size_t>& candidates);
    void Measure();

    std::vector<Ostrod> ostrods_;
};

}  // namespace hierarchy_model
