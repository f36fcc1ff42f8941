#include "app/label_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace app {
namespace {

constexpr double kGap = 5;         // between a bone's point and its name
constexpr double kSpacing = 1;     // between two names
constexpr int kRowsEachWay = 24;   // names stacked above and below the anchor's own line
constexpr int kShifts = 4;         // further steps sideways, for a crowded column
constexpr double kShiftStep = 28;  // of that many units each
// What a box crossing a bone, or covering a joint, costs, in units of distance from the anchor:
// a name moves that much further away before it sits on a bone.
constexpr double kCrossingCost = 30;
constexpr double kJointCost = 30;
constexpr double kJointReach = 4;  // a joint's dot, with room around it

// The places tried for a name, nearest first: beside the anchor on either side at stacked heights,
// then further out, then centred above and below it.
std::vector<std::pair<double, Box>> Candidates(const LabelWish& wish) {
    std::vector<std::pair<double, Box>> found;
    const auto add = [&](double left, double top) {
        const Box box{left, top, wish.width, wish.height};
        found.emplace_back(DistanceTo(box, wish.anchor), box);
    };
    const double step = wish.height + kSpacing;
    for (int row = -kRowsEachWay; row <= kRowsEachWay; ++row) {
        const double top = wish.anchor[1] - wish.height / 2 + row * step;
        for (int shift = 0; shift < kShifts; ++shift) {
            add(wish.anchor[0] + kGap + shift * kShiftStep, top);
            add(wish.anchor[0] - kGap - wish.width - shift * kShiftStep, top);
        }
    }
    add(wish.anchor[0] - wish.width / 2, wish.anchor[1] - kGap - wish.height);
    add(wish.anchor[0] - wish.width / 2, wish.anchor[1] + kGap);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return found;
}

bool Inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

Box Grown(const Box& box, double by) { return {box.left - by, box.top - by, box.width + 2 * by, box.height + 2 * by}; }

// Liang and Barsky's clipping: does any part of the segment lie in the box?
bool Crosses(const Segment& segment, const Box& box) {
    const double dx = segment.to[0] - segment.from[0];
    const double dy = segment.to[1] - segment.from[1];
    const std::array<std::pair<double, double>, 4> edges{{{-dx, segment.from[0] - box.left},
                                                          {dx, box.Right() - segment.from[0]},
                                                          {-dy, segment.from[1] - box.top},
                                                          {dy, box.Bottom() - segment.from[1]}}};
    double enter = 0;
    double leave = 1;
    for (const auto& [towards, room] : edges) {
        if (towards == 0) {
            if (room < 0) return false;
            continue;
        }
        const double at = room / towards;
        if (towards < 0) enter = std::max(enter, at);
        else leave = std::min(leave, at);
        if (enter > leave) return false;
    }
    return true;
}

// Items by the cells of a square grid over the frame that their bounds touch, so that a candidate
// is checked against what lies near it, not against every bone and name of the view.
class Grid {
public:
    explicit Grid(const Box& frame)
        : frame_(frame),
          across_(CellsOver(frame.width)),
          cells_(static_cast<std::size_t>(across_ * CellsOver(frame.height))) {}

    void Add(const Box& bounds, std::size_t item) {
        ForCells(bounds, [&](std::vector<std::size_t>& cell) { cell.push_back(item); });
        seen_.push_back(0);
    }

    // Calls visit once for each item whose cells the area touches.
    template <typename Visit>
    void ForNear(const Box& area, Visit&& visit) {
        ++stamp_;
        ForCells(area, [&](std::vector<std::size_t>& cell) {
            for (const std::size_t item : cell)
                if (seen_[item] != stamp_) {
                    seen_[item] = stamp_;
                    visit(item);
                }
        });
    }

private:
    static constexpr double kCell = 32;
    static int CellsOver(double length) { return std::max(1, static_cast<int>(std::ceil(length / kCell))); }

    int CellOf(double offset, double length) const {
        return std::clamp(static_cast<int>(std::floor(offset / kCell)), 0, CellsOver(length) - 1);
    }

    template <typename Each>
    void ForCells(const Box& bounds, Each&& each) {
        const int downFrom = CellOf(bounds.top - frame_.top, frame_.height);
        const int downTo = CellOf(bounds.Bottom() - frame_.top, frame_.height);
        const int acrossFrom = CellOf(bounds.left - frame_.left, frame_.width);
        const int acrossTo = CellOf(bounds.Right() - frame_.left, frame_.width);
        for (int down = downFrom; down <= downTo; ++down)
            for (int across = acrossFrom; across <= acrossTo; ++across)
                each(cells_[static_cast<std::size_t>(down) * static_cast<std::size_t>(across_) +
                            static_cast<std::size_t>(across)]);
    }

    Box frame_;
    int across_;
    std::vector<std::vector<std::size_t>> cells_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
};

Box BoundsOf(const Segment& segment) {
    const double left = std::min(segment.from[0], segment.to[0]);
    const double top = std::min(segment.from[1], segment.to[1]);
    return {left, top, std::max(segment.from[0], segment.to[0]) - left, std::max(segment.from[1], segment.to[1]) - top};
}

class Layout {
public:
    Layout(const Box& frame, const std::vector<Segment>& bones)
        : frame_(frame), bones_(bones), boneGrid_(frame), nameGrid_(frame) {
        for (std::size_t at = 0; at < bones.size(); ++at) boneGrid_.Add(Grown(BoundsOf(bones[at]), kJointReach), at);
    }

    std::optional<Box> Place(const LabelWish& wish) {
        std::optional<Box> best;
        double bestCost = std::numeric_limits<double>::infinity();
        // Nearest first: once the distance alone costs more than the best so far, nothing further
        // can win.
        for (const auto& [distance, box] : Candidates(wish)) {
            if (distance >= bestCost) break;
            if (!Inside(box, frame_) || !Free(box)) continue;
            const double cost = distance + CostOfCovering(box);
            if (cost < bestCost) {
                bestCost = cost;
                best = box;
            }
        }
        if (best) {
            nameGrid_.Add(*best, placed_.size());
            placed_.push_back(*best);
        }
        return best;
    }

private:
    double CostOfCovering(const Box& box) {
        double cost = 0;
        const Box joints = Grown(box, kJointReach);
        boneGrid_.ForNear(joints, [&](std::size_t at) {
            const Segment& bone = bones_[at];
            if (Crosses(bone, box)) cost += kCrossingCost;
            for (const Spot& end : {bone.from, bone.to})
                if (DistanceTo(joints, end) == 0) cost += kJointCost;
        });
        return cost;
    }

    bool Free(const Box& box) {
        const Box spaced = Grown(box, kSpacing);
        bool free = true;
        nameGrid_.ForNear(spaced, [&](std::size_t at) { free = free && !Overlap(spaced, placed_[at]); });
        return free;
    }

    Box frame_;
    const std::vector<Segment>& bones_;
    Grid boneGrid_;
    Grid nameGrid_;
    std::vector<Box> placed_;
};

}  // namespace

bool Overlap(const Box& a, const Box& b) {
    return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

double DistanceTo(const Box& box, const Spot& spot) {
    const double dx = std::max({box.left - spot[0], 0.0, spot[0] - box.Right()});
    const double dy = std::max({box.top - spot[1], 0.0, spot[1] - box.Bottom()});
    return std::hypot(dx, dy);
}

Spot NearestOn(const Box& box, const Spot& spot) {
    return {std::clamp(spot[0], box.left, box.Right()), std::clamp(spot[1], box.top, box.Bottom())};
}

std::vector<std::optional<Box>> PlaceLabels(const std::vector<LabelWish>& wishes, const Box& frame,
                                            const std::vector<Segment>& bones) {
    Layout layout(frame, bones);
    std::vector<std::optional<Box>> answers;
    answers.reserve(wishes.size());
    for (const LabelWish& wish : wishes) answers.push_back(layout.Place(wish));
    return answers;
}

}  // namespace app
