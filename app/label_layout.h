// Where the names go in a view of the skeleton: each name's box as near its bone as it can be,
// no two boxes overlapping, every box inside the view, and a box crossing a bone or covering a
// joint only when nothing near is free.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace app {

using Spot = std::array<double, 2>;  // x to the right, y down, in picture units

struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
};

struct Segment {
    Spot from;
    Spot to;  // the same as from for a bone seen end on, or one of a single point
};

struct LabelWish {
    Spot anchor;  // the point of the bone the name belongs to
    double width = 0;
    double height = 0;
};

bool Overlap(const Box& a, const Box& b);
// How far the spot lies outside the box; 0 inside.
double DistanceTo(const Box& box, const Spot& spot);
// The point of the box's edge nearest the spot: where a leader line from the spot ends.
Spot NearestOn(const Box& box, const Spot& spot);

// One answer per wish, in order; none for a name that finds no free room in the frame. Names are
// placed in the order given, each in the best free place left.
std::vector<std::optional<Box>> PlaceLabels(const std::vector<LabelWish>& wishes, const Box& frame,
                                            const std::vector<Segment>& bones);

}  // namespace app
