// The model of the hierarchy against the build's rules played out one Ostrod at a time, as plainly
// as they can be (a walk up the parents for every link), on random meshes; and on a chain and a
// ring 100,000 Ostrods deep, which a walk per Ostrod or a recursion could not take.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "reference/hierarchy/ostrod_hierarchy.h"
#include "tests/support/seeded_random.h"

namespace {

using hierarchy_model::OstrodHierarchy;
using hierarchy_model::PolygonOutline;

constexpr TagType kBone = TagMake("BONE");
constexpr TagType kFace = TagMake("FACE");
constexpr std::size_t kTop = OstrodHierarchy::kTop;

struct Polygon {
    TagType type;
    std::vector<PointId> points;
};

OstrodHierarchy HierarchyOf(const std::vector<Polygon>& polygons) {
    std::vector<PolygonOutline> outlines;
    for (const Polygon& polygon : polygons) outlines.push_back({polygon.type, polygon.points});
    return OstrodHierarchy(outlines);
}

// What the plain build gives each Ostrod, in scan order.
struct Plain {
    std::vector<std::size_t> polygon;
    std::vector<std::size_t> parent;
    std::vector<std::optional<std::size_t>> depth;  // none: cut off with a ring
    std::vector<bool> onRing;                       // the parents lead back to it
};

// Each Ostrod in scan order is linked under the first Ostrod whose tip (its second point) is its
// start (its first point), when that one can reach the top level by its parents at that moment.
Plain PlainBuild(const std::vector<Polygon>& polygons) {
    Plain plain;
    for (std::size_t place = 0; place < polygons.size(); ++place)
        if (polygons[place].type == kBone) plain.polygon.push_back(place);
    const std::size_t count = plain.polygon.size();
    plain.parent.assign(count, kTop);
    auto pointsOf = [&](std::size_t ostrod) -> const std::vector<PointId>& {
        return polygons[plain.polygon[ostrod]].points;
    };
    auto depthOf = [&](std::size_t ostrod) -> std::optional<std::size_t> {
        for (std::size_t steps = 0; steps <= count; ++steps) {
            if (plain.parent[ostrod] == kTop) return steps;
            ostrod = plain.parent[ostrod];
        }
        return std::nullopt;
    };
    for (std::size_t ostrod = 0; ostrod < count; ++ostrod) {
        if (pointsOf(ostrod).empty()) continue;
        for (std::size_t other = 0; other < count; ++other) {
            if (pointsOf(other).size() > 1 && pointsOf(other)[1] == pointsOf(ostrod)[0]) {
                if (depthOf(other)) plain.parent[ostrod] = other;
                break;
            }
        }
    }
    auto onRing = [&](std::size_t ostrod) {
        std::size_t at = plain.parent[ostrod];
        for (std::size_t steps = 0; steps < count && at != kTop; ++steps, at = plain.parent[at])
            if (at == ostrod) return true;
        return false;
    };
    for (std::size_t ostrod = 0; ostrod < count; ++ostrod) {
        plain.depth.push_back(depthOf(ostrod));
        plain.onRing.push_back(onRing(ostrod));
    }
    return plain;
}

// Few points, so that tips are shared and chains close into rings often.
std::vector<Polygon> RandomPolygons(test_support::SeededRandom& random) {
    std::vector<Polygon> polygons(static_cast<std::size_t>(random.Between(0, 16)));
    for (Polygon& polygon : polygons) {
        polygon.type = random.OneIn(6) ? kFace : kBone;
        const int points = random.OneIn(4) ? random.Between(0, 3) : 2;
        for (int point = 0; point < points; ++point)
            polygon.points.push_back(static_cast<PointId>(random.Between(1, 8)));
    }
    return polygons;
}

TEST(OstrodHierarchy, AgreesWithThePlainBuildOnRandomMeshes) {
    constexpr unsigned kSeeds = 20000;
    std::size_t hidden = 0;
    std::size_t hanging = 0;  // hidden below a ring, not on it
    std::size_t deep = 0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        test_support::SeededRandom random(seed);
        const std::vector<Polygon> polygons = RandomPolygons(random);
        const Plain plain = PlainBuild(polygons);
        const OstrodHierarchy model = HierarchyOf(polygons);
        ASSERT_EQ(model.Count(), plain.polygon.size()) << "seed " << seed;
        for (std::size_t ostrod = 0; ostrod < model.Count(); ++ostrod) {
            ASSERT_EQ(model.PolygonOf(ostrod), plain.polygon[ostrod]) << "seed " << seed;
            ASSERT_EQ(model.ParentOf(ostrod), plain.parent[ostrod]) << "seed " << seed << ", Ostrod " << ostrod;
            ASSERT_EQ(model.DepthOf(ostrod), plain.depth[ostrod]) << "seed " << seed << ", Ostrod " << ostrod;
            ASSERT_EQ(model.Shown(ostrod), plain.depth[ostrod].has_value()) << "seed " << seed;
            ASSERT_EQ(model.OnRing(ostrod), plain.onRing[ostrod]) << "seed " << seed << ", Ostrod " << ostrod;
            hidden += plain.depth[ostrod] ? 0 : 1;
            hanging += !plain.depth[ostrod] && !plain.onRing[ostrod] ? 1 : 0;
            deep += plain.depth[ostrod].value_or(0) >= 3 ? 1 : 0;
        }
    }
    // The meshes hold what the rules are about, not only flat tops.
    EXPECT_GT(hidden, kSeeds / 4);
    EXPECT_GT(hanging, kSeeds / 20);
    EXPECT_GT(deep, kSeeds / 4);
}

constexpr std::size_t kDeep = 100000;

// Ostrod i runs from point i + 1 to point i + 2; the last one's tip is the first one's start when
// closed.
std::vector<Polygon> Chain(std::size_t length, bool closed) {
    std::vector<Polygon> polygons;
    for (std::size_t i = 0; i < length; ++i) {
        const bool last = i + 1 == length;
        polygons.push_back({kBone, {PointId(i + 1), closed && last ? PointId(1) : PointId(i + 2)}});
    }
    return polygons;
}

TEST(OstrodHierarchy, TakesAChainDeeperThanAStackInEitherOrder) {
    std::vector<Polygon> chain = Chain(kDeep, false);
    const OstrodHierarchy inOrder = HierarchyOf(chain);
    EXPECT_EQ(inOrder.DepthOf(0), 0u);
    EXPECT_EQ(inOrder.DepthOf(kDeep - 1), kDeep - 1);
    EXPECT_EQ(inOrder.ParentOf(kDeep - 1), kDeep - 2);
    const OstrodHierarchy reversed = HierarchyOf(std::vector<Polygon>(chain.rbegin(), chain.rend()));
    EXPECT_EQ(reversed.DepthOf(0), kDeep - 1);
    EXPECT_EQ(reversed.DepthOf(kDeep - 1), 0u);
    EXPECT_EQ(reversed.ParentOf(0), 1u);
}

// Ostrods before the ring's last one that hang from it go with it; those after stay at the top.
TEST(OstrodHierarchy, TakesARingDeeperThanAStack) {
    std::vector<Polygon> polygons{{kBone, {PointId(kDeep / 2), PointId(kDeep + 5)}}};  // hangs from the middle
    for (Polygon& polygon : Chain(kDeep, true)) polygons.push_back(polygon);
    polygons.push_back({kBone, {PointId(kDeep / 2), PointId(kDeep + 6)}});
    polygons.push_back({kBone, {PointId(kDeep + 6), PointId(kDeep + 7)}});  // below the one after
    const OstrodHierarchy hierarchy = HierarchyOf(polygons);
    ASSERT_EQ(hierarchy.Count(), kDeep + 3);
    for (std::size_t ostrod = 0; ostrod <= kDeep; ++ostrod) ASSERT_FALSE(hierarchy.Shown(ostrod)) << ostrod;
    EXPECT_FALSE(hierarchy.OnRing(0)) << "it hangs from the ring";
    for (std::size_t ostrod = 1; ostrod <= kDeep; ++ostrod) ASSERT_TRUE(hierarchy.OnRing(ostrod)) << ostrod;
    EXPECT_EQ(hierarchy.ParentOf(1), kDeep) << "the ring's first Ostrod keeps its link to the last";
    EXPECT_EQ(hierarchy.DepthOf(kDeep + 1), 0u);
    EXPECT_EQ(hierarchy.ParentOf(kDeep + 1), kTop);
    EXPECT_EQ(hierarchy.DepthOf(kDeep + 2), 1u);
}

TEST(ShownName, IsTheNameTagElseTheOstrodsPlace) {
    const std::string empty;
    const std::string name = "Hip";
    EXPECT_EQ(hierarchy_model::ShownName(&name, 1), "Hip");
    EXPECT_EQ(hierarchy_model::ShownName(&empty, 2), "") << "an empty name is a name";
    EXPECT_EQ(hierarchy_model::ShownName(nullptr, 1), "Bone 1");
    EXPECT_EQ(hierarchy_model::ShownName(nullptr, 100000), "Bone 100000");
}

}  // namespace
