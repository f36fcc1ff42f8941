// Polygons cut into triangles: n - 2 of them, each turning as the polygon does and inside it, for
// convex and concave polygons in any plane and either way round; and still n - 2 for polygons
// that cross themselves or have no area.
#include "formats/gltf/polygon_triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/gltf/frame_math.h"

namespace gltf {
namespace {

Vec3 NewellNormal(const std::vector<Vec3>& polygon) {
    Vec3 n{0, 0, 0};
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec3& a = polygon[i];
        const Vec3& b = polygon[(i + 1) % polygon.size()];
        n = Add(n, {(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)});
    }
    return n;
}

// Twice the area of the triangle, signed by the side the normal is on.
double TurnAlong(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal) {
    return Dot(Cross(Subtract(b, a), Subtract(c, a)), normal) / std::sqrt(Dot(normal, normal));
}

// Whether the point lies inside the polygon, by the crossings of a ray in the polygon's plane (the
// plane given by the normal's largest component).
bool Inside(const std::vector<Vec3>& polygon, const Vec3& p, const Vec3& normal) {
    const int across = std::fabs(normal.x) >= std::fabs(normal.y) && std::fabs(normal.x) >= std::fabs(normal.z) ? 0
                       : std::fabs(normal.y) >= std::fabs(normal.z)                                             ? 1
                                                                                                                : 2;
    const auto u = [&](const Vec3& v) { return across == 0 ? v.y : v.x; };
    const auto w = [&](const Vec3& v) { return across == 2 ? v.y : v.z; };
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec3& a = polygon[i];
        const Vec3& b = polygon[j];
        if ((w(a) > w(p)) != (w(b) > w(p)) && u(p) < (u(b) - u(a)) * (w(p) - w(a)) / (w(b) - w(a)) + u(a))
            inside = !inside;
    }
    return inside;
}

struct Case {
    std::string name;
    std::vector<Vec3> polygon;
    bool simple = true;  // no crossing, some area: the triangles cover it exactly
};

// The polygons in the plane z = 0, then the same turned into other planes and the other way round.
std::vector<Case> Cases() {
    std::vector<Case> flat = {
        {"a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"a square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"a quad concave at its third corner", {{0, 0, 0}, {2, 0, 0}, {0.5, 0.5, 0}, {0, 2, 0}}},
        {"an L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}},
        {"an arrow", {{0, 0, 0}, {3, 1, 0}, {0, 2, 0}, {1, 1, 0}}},
        {"a star of five points",
         {{0, 3, 0},
          {0.7, 1, 0},
          {2.9, 0.9, 0},
          {1.1, -0.4, 0},
          {1.8, -2.4, 0},
          {0, -1.2, 0},
          {-1.8, -2.4, 0},
          {-1.1, -0.4, 0},
          {-2.9, 0.9, 0},
          {-0.7, 1, 0}}},
        {"a comb",
         {{0, 0, 0},
          {5, 0, 0},
          {5, 3, 0},
          {4, 3, 0},
          {4, 1, 0},
          {3, 1, 0},
          {3, 3, 0},
          {2, 3, 0},
          {2, 1, 0},
          {1, 1, 0},
          {1, 3, 0},
          {0, 3, 0}}},
        {"three corners in a line among the others", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}},
        {"a bow tie, which crosses itself", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, false},
        {"all corners in a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false},
        {"all corners in one place", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, false},
    };
    std::vector<Case> all;
    for (const Case& c : flat) {
        all.push_back(c);
        Case upright = c, backwards = c, tilted = c;
        upright.name += ", upright";
        backwards.name += ", the other way round";
        tilted.name += ", turned and moved";
        for (Vec3& p : upright.polygon) p = {p.x, -7, p.y};  // in the plane y = -7
        std::reverse(backwards.polygon.begin(), backwards.polygon.end());
        for (Vec3& p : tilted.polygon) p = Rotate(Normalized({0.3, -0.5, 0.2, 0.8}), Add(p, {100, 200, 300}));
        all.insert(all.end(), {upright, backwards, tilted});
    }
    return all;
}

TEST(PolygonTriangles, AreNMinusTwoEachTurningAsThePolygonAndInsideIt) {
    TriangulationScratch scratch;
    for (const Case& c : Cases()) {
        const std::string& name = c.name;
        std::vector<std::uint32_t> triangles{7, 7, 7};  // appended after what is there
        Triangulate(c.polygon, scratch, triangles);
        ASSERT_EQ(triangles.size(), 3 + 3 * (c.polygon.size() - 2)) << name;
        std::vector<int> used(c.polygon.size(), 0);
        for (std::size_t i = 3; i < triangles.size(); ++i) {
            ASSERT_LT(triangles[i], c.polygon.size()) << name;
            ++used[triangles[i]];
        }
        for (std::size_t corner = 0; corner < used.size(); ++corner)
            EXPECT_GT(used[corner], 0) << name << " " << corner;
        if (!c.simple) continue;
        const Vec3 normal = NewellNormal(c.polygon);
        const double area = std::sqrt(Dot(normal, normal));  // twice the polygon's
        double covered = 0;
        for (std::size_t t = 3; t < triangles.size(); t += 3) {
            const Vec3& a = c.polygon[triangles[t]];
            const Vec3& b = c.polygon[triangles[t + 1]];
            const Vec3& d = c.polygon[triangles[t + 2]];
            const double turn = TurnAlong(a, b, d, normal);
            EXPECT_GE(turn, -1e-9 * area) << name << ": triangle " << t / 3 << " turns the other way";
            covered += turn;
            if (turn > 1e-9 * area) {
                EXPECT_TRUE(Inside(c.polygon, Scale(Add(Add(a, b), d), 1.0 / 3), normal))
                    << name << ": triangle " << t / 3 << " is outside";
            }
        }
        EXPECT_NEAR(covered, area, 1e-9 * area) << name << ": the triangles cover the polygon once";
    }
}

TEST(PolygonTriangles, FewerThanThreeCornersMakeNone) {
    TriangulationScratch scratch;
    std::vector<std::uint32_t> triangles;
    Triangulate(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}}, scratch, triangles);
    Triangulate(std::vector<Vec3>{}, scratch, triangles);
    EXPECT_TRUE(triangles.empty());
}

}  // namespace
}  // namespace gltf
