// The joint of the Ostrod nearest to a place, as a point that no joint weighs is bound: the least
// distance to the line from an Ostrod's start to its tip, and of equally near Ostrods the first in
// the skeleton's order (whose joints are in the skin's order).
//
// NearestOstrod finds it in a grid of cells over the Ostrods' box, each cell listing the Ostrods
// whose box meets it, searched outwards from the place's cell until no cell left can hold a nearer
// one; NearestOstrodByScan measures every Ostrod, and is what the grid is tested against. Both
// measure with the same arithmetic (+ - * / only), so that they, and every build, choose alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/gltf/rig_skeleton.h"
#include "standins/mesh/mesh.h"

namespace gltf {

struct OstrodLine {
    Vec3 start{};
    Vec3 along{};  // from the start to the tip
    std::size_t joint = 0;
};

std::vector<OstrodLine> OstrodLines(const modeler::Mesh& mesh, const Skeleton& skeleton);

// The square of the distance from the place to the line.
double SquaredDistance(const OstrodLine& line, const Vec3& place);

std::size_t NearestOstrodByScan(const std::vector<OstrodLine>& lines, const Vec3& place);

class NearestOstrod {
public:
    explicit NearestOstrod(std::vector<OstrodLine> lines);
    // The joint; there must be an Ostrod.
    std::size_t JointNear(const Vec3& place);

private:
    std::size_t CellOf(int axis, double value) const;
    void Measure(std::size_t cell, const Vec3& place);

    std::vector<OstrodLine> lines_;
    Vec3 least_{}, most_{};
    double side_ = 1;                     // of a cell
    std::size_t cells_[3] = {1, 1, 1};    // along each axis
    std::vector<std::uint32_t> first_;    // per cell, into members_; one more at the end
    std::vector<std::uint32_t> members_;  // lines, by cell
    std::vector<std::uint32_t> seen_;     // per line, the query that measured it last
    std::uint32_t query_ = 0;
    double best_ = 0;
    std::size_t bestLine_ = 0;
};

}  // namespace gltf
