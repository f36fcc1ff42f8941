#include <gtest/gtest.h>

#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "standins/mesh/mesh.h"

namespace modeler {
namespace {

constexpr TagType kBone = TagMake("BONE");

// A polygon given by the places of its points is the one given by their ids, uses counted alike,
// a point named twice twice; and the room made is the lists' memory beyond what they hold, to
// the last byte, none once they are full.
TEST(Mesh, APolygonOfPlacesIsThePolygonOfTheirIdsAndTheRoomIsWhatIsLeft) {
    Mesh byIds, byPlaces;
    byPlaces.MakeRoom(3, 2, 5);
    for (Mesh* mesh : {&byIds, &byPlaces})
        for (int p = 0; p < 3; ++p) mesh->AddPoint({double(p), 0, 0});
    const std::vector<PointId> ids{byIds.Points()[2].id, byIds.Points()[0].id, byIds.Points()[2].id};
    byIds.AddPolygon(kBone, ids);
    byIds.AddPolygon(kBone, std::vector<PointId>{});
    const std::uint32_t places[] = {2, 0, 2};
    EXPECT_EQ(byPlaces.AddPolygonOfPlaces(kBone, places), Mesh::IdAt(0));
    EXPECT_EQ(byPlaces.AddPolygonOfPlaces(kBone, {}), Mesh::IdAt(1));
    ASSERT_EQ(byPlaces.Polygons().size(), 2u);
    for (std::size_t place = 0; place < 2; ++place) EXPECT_EQ(byPlaces.PointsOf(place), byIds.PointsOf(place));
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(byPlaces.Points()[p].id, byIds.Points()[p].id);
        EXPECT_EQ(byPlaces.Points()[p].uses, byIds.Points()[p].uses) << "point " << p;
    }
    EXPECT_EQ(byPlaces.Points()[2].uses, 2);
    // Three points and two polygons fill their room; of the five uses made room for, two are left.
    const std::vector<std::span<std::byte>> room = byPlaces.Room();
    ASSERT_EQ(room.size(), 4u);  // points, their index, polygons, uses
    for (std::size_t list = 0; list < 3; ++list) EXPECT_EQ(room[list].size(), 0u) << "list " << list;
    EXPECT_EQ(room[3].size(), 2 * sizeof(PointId));
    EXPECT_EQ(room[3].data(), reinterpret_cast<const std::byte*>(byPlaces.PointsOf(1).data()));
}

// A list set later lives apart: the shared list, and every view of it, stays as it was.
TEST(Mesh, AListSetLaterLivesApartAndTagsKeepTheirPolygons) {
    Mesh mesh;
    const PointId a = mesh.AddPoint({0, 0, 0});
    const PointId b = mesh.AddPoint({1, 0, 0});
    mesh.AddPolygon(kBone, {a, b});
    mesh.AddPolygon(kBone, {b, a}, {{kBone, "second"}});
    mesh.AddPolygon(kBone, {a});
    const PointList before = mesh.PointsOf(0);
    const std::vector<PointId> list{b, b, a};
    mesh.SetPolygonPoints(0, list);
    mesh.RecountUses(0, std::vector<PointId>{a, b});
    EXPECT_EQ(before, (std::vector<PointId>{a, b}));
    EXPECT_EQ(mesh.PointsOf(0), list);
    EXPECT_EQ(mesh.FindPoint(b)->uses, 3);
    mesh.SetPolygonTag(2, kBone, "third");
    mesh.SetPolygonTag(0, kBone, "first");
    std::vector<std::string> names;
    for (const Polygon& polygon : mesh.Polygons()) names.push_back(polygon.tags.at(kBone));
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
    const Mesh copy = mesh;
    mesh.SetPolygonPoints(0, std::vector<PointId>{a});
    EXPECT_EQ(copy.PointsOf(0), list) << "a copy keeps lists of its own";
    EXPECT_FALSE(mesh.FindPolygon(Mesh::IdAt(3))) << "past the last polygon";
    EXPECT_TRUE(mesh.FindPolygon(Mesh::IdAt(2)));
}

// Entries taken out with their points come back, put back in the order they were taken, each
// where it stood: the first, the last, neighbours, a whole map, in several maps at once.
TEST(Mesh, WeightsTakenOutWithTheirPointsGoBackWhereTheyStood) {
    struct Case {
        const char* name;
        std::vector<int> removed;  // places of the points removed
    };
    const Case cases[] = {
        {"none", {}},
        {"the first entry", {0}},
        {"the last entry", {4}},
        {"two neighbours", {1, 2}},
        {"every point", {0, 1, 2, 3, 4}},
        {"one of a map's two", {3}},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        std::vector<PointId> ids;
        for (int p = 0; p < 5; ++p) ids.push_back(mesh.AddPoint({double(p), 0, 0}));
        mesh.AddWeightMap({"all", {{ids[0], 1}, {ids[1], 0.5}, {ids[2], 0.25}, {ids[3], 0}, {ids[4], 2}}});
        mesh.AddWeightMap({"some", {{ids[3], 1}, {ids[1], 0.75}}});
        mesh.AddWeightMap({"none", {}});
        const std::vector<WeightMap> before = mesh.WeightMaps();
        std::unordered_set<PointId> removed;
        for (int place : c.removed) removed.insert(ids[std::size_t(place)]);
        std::vector<PlacedWeight> taken;
        mesh.RemovePoints(removed, &taken);
        std::size_t left = 0;
        for (const WeightMap& map : mesh.WeightMaps())
            for (const Weight& weight : map.weights) {
                EXPECT_FALSE(removed.contains(weight.point)) << c.name;
                ++left;
            }
        std::size_t all = 0;
        for (const WeightMap& map : before) all += map.weights.size();
        EXPECT_EQ(left + taken.size(), all) << c.name;
        mesh.RestoreWeights(taken);
        EXPECT_EQ(mesh.WeightMaps(), before) << c.name;
    }
}

TEST(Mesh, AWeightMapIsFoundByItsWholeName) {
    Mesh mesh;
    const PointId a = mesh.AddPoint({0, 0, 0});
    EXPECT_EQ(mesh.AddWeightMap({"Hips", {{a, 1}}}), 0u);
    EXPECT_EQ(mesh.AddWeightMap({"Hips.001", {}}), 1u);
    ASSERT_NE(mesh.FindWeightMap("Hips"), nullptr);
    EXPECT_EQ(mesh.FindWeightMap("Hips")->weights.size(), 1u);
    EXPECT_EQ(mesh.FindWeightMap("Hips.001"), &mesh.WeightMaps()[1]);
    EXPECT_EQ(mesh.FindWeightMap("hips"), nullptr);
    EXPECT_EQ(mesh.FindWeightMap("Hip"), nullptr);
    EXPECT_EQ(mesh.FindWeightMap(""), nullptr);
    const Mesh copy = mesh;
    EXPECT_EQ(copy.WeightMaps(), mesh.WeightMaps()) << "a copy keeps the maps";
}

}  // namespace
}  // namespace modeler
