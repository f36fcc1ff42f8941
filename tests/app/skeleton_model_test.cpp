// What the picture knows of each Ostrod: the side its name says, and its depth in the tree window's
// hierarchy, rings and all.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/skeleton_model.h"

namespace {

using app::Side;

// Checks two functions of the skeleton model, app::SideOfName and app::OstrodsOf, mostly through
// tables of cases. The side table hands names straight to the function. The depth table and the
// two tests at the end first turn short lists of names and point indices into a mesh with MeshOf,
// then compare what OstrodsOf returns, in polygon order. Ostrods are linked by using the same
// point, so the indices in a case, and the order of its entries, decide the tree that is expected.
struct SideCase {
    const char* name;
    Side side;
};

// GoogleTest finds this by argument type and calls it to show the parameter of a failing case;
// without it the struct would be printed as raw bytes.
void PrintTo(const SideCase& tested, std::ostream* out) { *out << '"' << tested.name << '"'; }

class SideOfName : public testing::TestWithParam<SideCase> {};

// The fixture has the same name as the function under test, so the call must keep its app::
// qualifier.
TEST_P(SideOfName, FollowsTheEnding) { EXPECT_EQ(app::SideOfName(GetParam().name), GetParam().side); }

// The near misses matter as much as the hits: "ArmLeft" is Left but "Cleft" and "Leftover" are
// Centre, and a single letter needs a separator, so "Arm_L" is Left while "HandL" and a bare "L"
// are Centre.
INSTANTIATE_TEST_SUITE_P(
    Endings, SideOfName,
    testing::Values(SideCase{"Hand.L", Side::Left}, SideCase{"hand.l", Side::Left}, SideCase{"Arm_L", Side::Left},
                    SideCase{"ArmLeft", Side::Left}, SideCase{"arm_left", Side::Left}, SideCase{"left", Side::Left},
                    SideCase{"Hand.R", Side::Right}, SideCase{"leg_r", Side::Right}, SideCase{"LegRight", Side::Right},
                    SideCase{"leg right", Side::Right}, SideCase{"Spine", Side::Centre},
                    SideCase{"Upright", Side::Centre}, SideCase{"Cleft", Side::Centre}, SideCase{"HandL", Side::Centre},
                    SideCase{"L", Side::Centre}, SideCase{"", Side::Centre}, SideCase{".L.Tip", Side::Centre},
                    SideCase{"mixamorig:LeftArm", Side::Left}, SideCase{"mixamorig:RightHandIndex1", Side::Right},
                    SideCase{"Armature|Hand.L", Side::Left}, SideCase{"B_Finger3_L_2", Side::Left},
                    SideCase{"B_Toe_r_1", Side::Right}, SideCase{"L_Hand", Side::Left}, SideCase{"r_foot", Side::Right},
                    SideCase{"left_arm", Side::Left}, SideCase{"Leftover", Side::Centre},
                    SideCase{"Rightmost", Side::Centre}, SideCase{"LowerLeg", Side::Centre},
                    SideCase{"RL_", Side::Centre}, SideCase{"ns:Spine", Side::Centre}),
    [](const testing::TestParamInfo<SideCase>& tested) {
        // Test names may hold only letters, digits and underscores, and must be unique. The index
        // in front keeps apart names that become alike once their other characters are replaced.
        std::string name;
        for (const char c : std::string(tested.param.name))
            name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
        return std::to_string(tested.index) + "_" + (name.empty() ? "empty" : name);
    });

// An Ostrod of a shape: its name ("" for none) and the indices of its points.
struct Bone {
    std::string name;
    std::vector<int> points;
};

// Equal indices become the same PointId, which is what joins one bone to another. Indices must not
// be negative.
modeler::Mesh MeshOf(const std::vector<Bone>& bones) {
    modeler::Mesh mesh;
    std::vector<PointId> ids;
    // Points are made up to the highest index met, so ids[i] is the point at x = i whatever order
    // the bones use: a first bone {2, 3} creates points 0 to 3.
    for (const Bone& bone : bones)
        for (const int point : bone.points)
            while (static_cast<int>(ids.size()) <= point)
                ids.push_back(mesh.AddPoint({static_cast<double>(ids.size()), 0, 0}));
    for (const Bone& bone : bones) {
        std::vector<PointId> points;
        for (const int point : bone.points) points.push_back(ids[static_cast<std::size_t>(point)]);
        std::map<TagType, std::string> tags;
        // An empty name leaves the tag out altogether, rather than storing an empty one.
        if (!bone.name.empty()) tags[TagMake("BONE")] = bone.name;
        mesh.AddPolygon(TagMake("BONE"), points, tags);
    }
    return mesh;
}

constexpr int kChain = -1;  // in a closed chain: not in the tree

struct DepthCase {
    const char* shape;
    std::vector<Bone> bones;
    std::vector<int> depths;  // of the drawn Ostrods, in polygon order
};

void PrintTo(const DepthCase& tested, std::ostream* out) { *out << tested.shape; }

class Depths : public testing::TestWithParam<DepthCase> {};

TEST_P(Depths, FollowTheWindowsBuild) {
    std::vector<int> depths;
    // An Ostrod without a depth becomes -1, which no real depth can equal since those start at 0,
    // so a single vector comparison covers both.
    for (const app::DrawnOstrod& ostrod : app::OstrodsOf(MeshOf(GetParam().bones)))
        depths.push_back(ostrod.depth.value_or(kChain));
    EXPECT_EQ(depths, GetParam().depths);
}

// Order counts around rings: C, starting on the ring's point 1, has no depth when listed before B
// closes the ring, but depth 0 when listed after. In the three-point case B starts at A's second
// point and gets depth 1, while C starts at A's third and stays at 0.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Depths,
    testing::Values(
        DepthCase{"ChainInReverseOrder", {{"C", {2, 3}}, {"B", {1, 2}}, {"A", {0, 1}}}, {2, 1, 0}},
        DepthCase{"SharedStartsAreSiblings", {{"A", {0, 1}}, {"B", {1, 2}}, {"C", {1, 3}}}, {0, 1, 1}},
        DepthCase{"TheFirstTipWins", {{"A", {0, 1}}, {"B", {2, 1}}, {"C", {1, 3}}, {"D", {3, 4}}}, {0, 0, 1, 2}},
        DepthCase{"Ring", {{"A", {0, 1}}, {"B", {1, 0}}}, {kChain, kChain}},
        DepthCase{"SelfLoop", {{"A", {0, 0}}}, {kChain}},
        DepthCase{"BelowARingBeforeItCloses", {{"A", {0, 1}}, {"C", {1, 2}}, {"B", {1, 0}}}, {kChain, kChain, kChain}},
        DepthCase{"BelowARingAfterItClosed", {{"A", {0, 1}}, {"B", {1, 0}}, {"C", {1, 2}}}, {kChain, kChain, 0}},
        DepthCase{"OnePointOstrodHangsByItsOnlyPoint", {{"A", {0, 1}}, {"P", {1}}, {"Q", {1, 2}}}, {0, 1, 1}},
        DepthCase{"ThreePointOstrodEndsAtItsSecondPoint", {{"A", {0, 1, 2}}, {"B", {1, 3}}, {"C", {2, 4}}}, {0, 1, 0}}),
    [](const testing::TestParamInfo<DepthCase>& tested) { return std::string(tested.param.shape); });

// Unnamed Ostrods are numbered as the window numbers them: by place among every Ostrod, drawn or
// not (one without points has no place in the picture).
TEST(OstrodsOf, NamesAsTheWindowDoes) {
    // The pointless second entry is not returned but still uses up number 2, so the third becomes
    // "Bone 3".
    const modeler::Mesh mesh = MeshOf({{"Root", {0, 1}}, {"", {}}, {"", {1, 2}}, {"", {2}}});
    std::vector<std::string> names;
    std::vector<std::size_t> ends;
    for (const app::DrawnOstrod& ostrod : app::OstrodsOf(mesh)) {
        names.push_back(ostrod.name);
        ends.push_back(ostrod.ends.size());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Root", "Bone 3", "Bone 4"}));
    EXPECT_EQ(ends, (std::vector<std::size_t>{2, 2, 1}));
}

TEST(OstrodsOf, KeepsTheWeightMapAndTheSide) {
    modeler::Mesh mesh = MeshOf({{"Hand.L", {0, 1}}});
    const std::vector<app::DrawnOstrod> plain = app::OstrodsOf(mesh);
    // Stops the test here if the list is empty, before plain[0] is read.
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].weightMap, std::nullopt);
    EXPECT_EQ(plain[0].side, Side::Left);
    // The value differs from the name "Hand.L" in case, so a match shows that it came from this
    // tag and not from the name.
    mesh.SetPolygonTag(0, TagMake("BNWT"), "hand.l");
    EXPECT_EQ(app::OstrodsOf(mesh)[0].weightMap, "hand.l");
}

}  // namespace
