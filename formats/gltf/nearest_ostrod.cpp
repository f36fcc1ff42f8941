#include "formats/gltf/nearest_ostrod.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/gltf/frame_math.h"

namespace gltf {
namespace {

// Below this many Ostrods a scan is as quick as any grid.
constexpr std::size_t kLinesScanned = 16;
constexpr std::size_t kMostCellsPerAxis = 64;
// What the measured distances may be off by, as a part of the coordinates' size: far more than
// the rounding of a few operations, so that no Ostrod the grid leaves unmeasured could have been
// measured nearer.
constexpr double kSlack = 1e-12;

double Get(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

std::vector<OstrodLine> OstrodLines(const modeler::Mesh& mesh, const Skeleton& skeleton) {
    std::vector<OstrodLine> lines;
    lines.reserve(skeleton.segments.size());
    for (const Skeleton::Segment& segment : skeleton.segments) {
        const Vec3 start = mesh.FindPoint(segment.start)->position;
        lines.push_back({start, Subtract(mesh.FindPoint(segment.tip)->position, start), segment.joint});
    }
    return lines;
}

double SquaredDistance(const OstrodLine& line, const Vec3& place) {
    const Vec3 to = Subtract(place, line.start);
    const double length = Dot(line.along, line.along);
    double t = length > 0 ? Dot(to, line.along) / length : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const Vec3 off = Subtract(to, Scale(line.along, t));
    return Dot(off, off);
}

std::size_t NearestOstrodByScan(const std::vector<OstrodLine>& lines, const Vec3& place) {
    std::size_t nearest = 0;
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double distance = SquaredDistance(lines[i], place);
        if (distance < least) {
            least = distance;
            nearest = i;
        }
    }
    return lines.empty() ? 0 : lines[nearest].joint;
}

NearestOstrod::NearestOstrod(std::vector<OstrodLine> lines) : lines_(std::move(lines)), seen_(lines_.size(), 0) {
    if (lines_.empty()) return;
    least_ = most_ = lines_[0].start;
    for (const OstrodLine& line : lines_) {
        for (const Vec3& end : {line.start, Add(line.start, line.along)}) {
            least_ = {std::min(least_.x, end.x), std::min(least_.y, end.y), std::min(least_.z, end.z)};
            most_ = {std::max(most_.x, end.x), std::max(most_.y, end.y), std::max(most_.z, end.z)};
        }
    }
    const Vec3 extent = Subtract(most_, least_);
    const double longest = std::max({extent.x, extent.y, extent.z});
    if (lines_.size() > kLinesScanned && longest > 0) {
        // Cells along the longest side: the cube root of the lines' count, so that a cell holds a few.
        std::size_t perAxis = 1;
        while (perAxis < kMostCellsPerAxis && perAxis * perAxis * perAxis < lines_.size()) ++perAxis;
        side_ = longest / double(perAxis);
        for (int axis = 0; axis < 3; ++axis)
            cells_[axis] =
                std::clamp<std::size_t>(std::size_t(std::ceil(Get(extent, axis) / side_)), 1, kMostCellsPerAxis);
    }
    // Each line in every cell its box meets: counted, then placed.
    const std::size_t count = cells_[0] * cells_[1] * cells_[2];
    first_.assign(count + 1, 0);
    const auto forCells = [&](const OstrodLine& line, auto each) {
        const Vec3 tip = Add(line.start, line.along);
        std::size_t from[3], to[3];
        for (int axis = 0; axis < 3; ++axis) {
            from[axis] = CellOf(axis, std::min(Get(line.start, axis), Get(tip, axis)));
            to[axis] = CellOf(axis, std::max(Get(line.start, axis), Get(tip, axis)));
        }
        for (std::size_t x = from[0]; x <= to[0]; ++x)
            for (std::size_t y = from[1]; y <= to[1]; ++y)
                for (std::size_t z = from[2]; z <= to[2]; ++z) each((x * cells_[1] + y) * cells_[2] + z);
    };
    for (const OstrodLine& line : lines_) forCells(line, [&](std::size_t cell) { ++first_[cell + 1]; });
    for (std::size_t cell = 0; cell < count; ++cell) first_[cell + 1] += first_[cell];
    members_.resize(first_[count]);
    std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
    for (std::size_t i = 0; i < lines_.size(); ++i)
        forCells(lines_[i], [&](std::size_t cell) { members_[next[cell]++] = std::uint32_t(i); });
}

// Outside the grid, the nearest cell.
std::size_t NearestOstrod::CellOf(int axis, double value) const {
    const double at = std::floor((value - Get(least_, axis)) / side_);
    if (!(at > 0)) return 0;
    return std::min(cells_[axis] - 1, at >= double(cells_[axis]) ? cells_[axis] - 1 : std::size_t(at));
}

void NearestOstrod::Measure(std::size_t cell, const Vec3& place) {
    for (std::uint32_t m = first_[cell]; m < first_[cell + 1]; ++m) {
        const std::uint32_t line = members_[m];
        if (seen_[line] == query_) continue;
        seen_[line] = query_;
        const double distance = SquaredDistance(lines_[line], place);
        if (distance < best_ || (distance == best_ && line < bestLine_)) {
            best_ = distance;
            bestLine_ = line;
        }
    }
}

std::size_t NearestOstrod::JointNear(const Vec3& place) {
    if (++query_ == 0) {  // the counter came round: no line is marked by this query yet
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    best_ = std::numeric_limits<double>::infinity();
    bestLine_ = 0;
    std::size_t at[3] = {0, 0, 0};
    double outsideBy[3] = {0, 0, 0};  // how far the place is from the grid's box along each axis
    double outside = 0, size = 0;     // the farthest of those; the coordinates' size
    for (int axis = 0; axis < 3; ++axis) {
        at[axis] = CellOf(axis, Get(place, axis));
        const double value = Get(place, axis);
        outsideBy[axis] = std::max({0.0, Get(least_, axis) - value, value - Get(most_, axis)});
        outside = std::max(outside, outsideBy[axis]);
        size = std::max({size, std::fabs(value), std::fabs(Get(least_, axis)), std::fabs(Get(most_, axis))});
    }
    const double slack = kSlack * (size + outside + side_ * double(kMostCellsPerAxis));
    for (std::size_t ring = 0;; ++ring) {
        // The cells at this many steps from the place's cell (the largest step along an axis).
        std::size_t from[3], to[3];
        bool all = true;
        for (int axis = 0; axis < 3; ++axis) {
            from[axis] = at[axis] >= ring ? at[axis] - ring : 0;
            to[axis] = std::min(cells_[axis] - 1, at[axis] + ring);
            all = all && from[axis] == 0 && to[axis] == cells_[axis] - 1;
        }
        for (std::size_t x = from[0]; x <= to[0]; ++x) {
            for (std::size_t y = from[1]; y <= to[1]; ++y) {
                for (std::size_t z = from[2]; z <= to[2]; ++z) {
                    const std::size_t step =
                        std::max({x > at[0] ? x - at[0] : at[0] - x, y > at[1] ? y - at[1] : at[1] - y,
                                  z > at[2] ? z - at[2] : at[2] - z});
                    if (step != ring) continue;
                    // A cell farther than the nearest Ostrod so far holds none nearer.
                    const std::size_t cell[3] = {x, y, z};
                    double gap = 0;
                    for (int axis = 0; axis < 3; ++axis) {
                        const double low = Get(least_, axis) + double(cell[axis]) * side_;
                        const double value = Get(place, axis);
                        const double off = value < low ? low - value : value > low + side_ ? value - low - side_ : 0;
                        gap += off * off;
                    }
                    const double reach = std::sqrt(best_) + slack;
                    if (gap > reach * reach) continue;
                    Measure((x * cells_[1] + y) * cells_[2] + z, place);
                }
            }
        }
        if (all) break;
        // A cell beyond these lies past a face of their block that has cells beyond it, and within
        // the grid's box: no nearer than that face along its axis and the box along the others.
        double beyond = std::numeric_limits<double>::infinity();
        for (int axis = 0; axis < 3; ++axis) {
            double others = 0;
            for (int other = 0; other < 3; ++other)
                if (other != axis) others += outsideBy[other] * outsideBy[other];
            const double value = Get(place, axis);
            if (from[axis] > 0) {
                const double off = std::max(0.0, value - (Get(least_, axis) + double(from[axis]) * side_));
                beyond = std::min(beyond, off * off + others);
            }
            if (to[axis] + 1 < cells_[axis]) {
                const double off = std::max(0.0, Get(least_, axis) + double(to[axis] + 1) * side_ - value);
                beyond = std::min(beyond, off * off + others);
            }
        }
        const double clear = std::sqrt(beyond) - slack;
        if (clear > 0 && clear * clear > best_) break;
    }
    return lines_[bestLine_].joint;
}

}  // namespace gltf
