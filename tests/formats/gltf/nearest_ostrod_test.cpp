// The grid finds the joint a scan of every Ostrod finds, on rigs of every shape: many Ostrods and
// few, on a grid of whole numbers where distances tie, flat, in one place, far from the origin, and
// places inside the rig, on its Ostrods and far outside it.
#include "formats/gltf/nearest_ostrod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/seeded_random.h"

namespace gltf {
namespace {

struct Shape {
    const char* name;
    int lines;
    double spread;  // of the places, as a part of the rig's size
    Vec3 offset;    // of the whole rig from the origin
    bool whole;     // coordinates on whole numbers, so that distances tie
    bool flat;      // in the plane z = 0
};

double Coordinate(test_support::SeededRandom& random, bool whole, double size) {
    const double value = double(random.Between(0, 1000)) / 1000 * size;
    return whole ? double(int(value)) : value;
}

Vec3 Place(test_support::SeededRandom& random, const Shape& shape, double size) {
    const double s = size * shape.spread;
    return {shape.offset.x + Coordinate(random, shape.whole, s) - (s - size) / 2,
            shape.offset.y + Coordinate(random, shape.whole, s) - (s - size) / 2,
            shape.flat ? shape.offset.z : shape.offset.z + Coordinate(random, shape.whole, s) - (s - size) / 2};
}

TEST(NearestOstrod, FindsTheJointAScanOfEveryOstrodFinds) {
    const Shape shapes[] = {
        {"a few", 5, 1.5, {0, 0, 0}, false, false},
        {"three hundred", 300, 1.5, {0, 0, 0}, false, false},
        {"three hundred on whole numbers", 300, 1.2, {0, 0, 0}, true, false},
        {"a thousand flat", 1000, 1.1, {0, 0, 0}, false, true},
        {"far from the origin", 300, 1.5, {1e6, -2e6, 5e5}, false, false},
        {"places far outside", 300, 40, {0, 0, 0}, false, false},
        {"every line in one place", 100, 3, {2, 2, 2}, true, false},
    };
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        for (const Shape& shape : shapes) {
            test_support::SeededRandom random(seed);
            const double size = shape.name == std::string("every line in one place") ? 0 : 10;
            std::vector<OstrodLine> lines;
            std::vector<Vec3> places;
            for (int i = 0; i < shape.lines; ++i) {
                const Vec3 start = Place(random, {shape.name, 0, 1, shape.offset, shape.whole, shape.flat}, size);
                const Vec3 tip = random.OneIn(10)
                                     ? start  // an Ostrod of no length
                                     : Place(random, {shape.name, 0, 1, shape.offset, shape.whole, shape.flat}, size);
                lines.push_back({start, {tip.x - start.x, tip.y - start.y, tip.z - start.z}, std::size_t(i / 2)});
                // Places on an Ostrod: its start, its tip, its middle.
                places.push_back(start);
                places.push_back(tip);
                places.push_back({(start.x + tip.x) / 2, (start.y + tip.y) / 2, (start.z + tip.z) / 2});
            }
            for (int i = 0; i < 500; ++i) places.push_back(Place(random, shape, size));
            NearestOstrod grid(lines);
            for (const Vec3& place : places) {
                ASSERT_EQ(grid.JointNear(place), NearestOstrodByScan(lines, place))
                    << shape.name << ", seed " << seed << ", at " << place.x << " " << place.y << " " << place.z;
            }
        }
    }
}

// Twenty Ostrods along y, one at each whole z, listed from z = 19 down: a place halfway between two
// is as near each, and the one listed first is taken, by the grid as by the scan.
TEST(NearestOstrod, OfEquallyNearOstrodsTakesTheFirstInOrder) {
    std::vector<OstrodLine> lines;
    for (int z = 19; z >= 0; --z)
        lines.push_back({{double(z % 2 == 0 ? -1 : 1), 0, double(z)}, {0, 1, 0}, std::size_t(z)});
    NearestOstrod grid(lines);
    for (const double z : {9.5, 0.5, 18.5}) {
        EXPECT_EQ(NearestOstrodByScan(lines, {0, 0.5, z}), std::size_t(std::lround(z))) << z;
        EXPECT_EQ(grid.JointNear({0, 0.5, z}), std::size_t(std::lround(z))) << z;
    }
}

}  // namespace
}  // namespace gltf
