// The glTF file of a mesh, part by part, on small rigs made here: the skeleton's tree, its names
// and tips, the weights, the space, the refusals and the two containers. Every file made is held
// to the Khronos validator.
#include "formats/gltf/gltf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/gltf/frame_math.h"
#include "tests/formats/gltf/gltf_reading.h"
#include "tests/formats/gltf/rig_builder.h"
#include "tests/support/gltf_validator.h"
#include "tests/support/test_folder.h"

namespace gltf {
namespace {

using gltf_test::FrameTags;
using gltf_test::ReadGltf;
using gltf_test::RigBuilder;
using modeler::Weight;

// A column of four rings of four points, quads between them and a cap at each end, on a spine of
// Hips, Spine and Chest; each ring weighed by the joint at its height, the middle rings by two.
RigBuilder Column() {
    // The result is a closed mesh of 16 ring points and 14 quads, twelve on the sides and two
    // caps. Tests rely on these counts.
    RigBuilder rig;
    std::vector<std::vector<PointId>> rings;
    for (int level = 0; level < 4; ++level) {
        rings.push_back({rig.Point(-0.5, level, -0.5), rig.Point(0.5, level, -0.5), rig.Point(0.5, level, 0.5),
                         rig.Point(-0.5, level, 0.5)});
    }
    // The remainder closes each ring: side 3 joins point 3 back to point 0.
    for (std::size_t level = 0; level + 1 < 4; ++level)
        for (std::size_t side = 0; side < 4; ++side)
            rig.Face({rings[level][side], rings[level][(side + 1) % 4], rings[level + 1][(side + 1) % 4],
                      rings[level + 1][side]});
    // The bottom ring is taken backwards and the top one forwards, so that the two caps face
    // opposite ways, as the ends of a closed column must.
    rig.Face({rings[0][3], rings[0][2], rings[0][1], rings[0][0]});
    rig.Face(rings[3]);
    // These four points belong to no face, only to Ostrods, so they must not turn up among the
    // vertices of the file.
    const PointId hips = rig.Point(0, 0, 0), spine = rig.Point(0, 1, 0), chest = rig.Point(0, 2, 0),
                  top = rig.Point(0, 3, 0);
    // The arguments are the start point, the tip, the joint's name and the name of the weight map
    // it weighs by. An Ostrod that starts at the point where another one ends becomes its child.
    rig.Ostrod(hips, spine, "Hips", "Hips");
    rig.Ostrod(spine, chest, "Spine", "Spine");
    rig.Ostrod(chest, top, "Chest", "Chest");
    // The weights of each point already sum to 1 (0.5 + 0.5, 0.25 + 0.75), so the export has
    // nothing to scale or drop here.
    std::vector<Weight> hipsWeights, spineWeights, chestWeights;
    for (const PointId p : rings[0]) hipsWeights.push_back({p, 1});
    for (const PointId p : rings[1]) hipsWeights.push_back({p, 0.5}), spineWeights.push_back({p, 0.5});
    for (const PointId p : rings[2]) spineWeights.push_back({p, 0.25}), chestWeights.push_back({p, 0.75});
    for (const PointId p : rings[3]) chestWeights.push_back({p, 1});
    rig.Map("Hips", hipsWeights);
    rig.Map("Spine", spineWeights);
    rig.Map("Chest", chestWeights);
    return rig;
}

// One triangle somewhere, so that the rig is a skinned mesh and not an animation.
void AddTriangle(RigBuilder& rig) { rig.Face({rig.Point(0, 0, 5), rig.Point(1, 0, 5), rig.Point(0, 1, 5)}); }

// Matches a part of any notice, so that a test depends on the words that matter to it and not on
// the whole sentence or the order of the notices.
bool Says(const std::vector<std::string>& notices, const std::string& part) {
    for (const std::string& notice : notices)
        if (notice.find(part) != std::string::npos) return true;
    return false;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += (all.empty() ? "" : " | ") + text;
    return all;
}

// Each export is written as a .glb in the test's folder, and all of a test's files are given to
// the validator at its end.
class GltfExport : public test_support::GltfFolder {
protected:
    struct Exported {
        ReadGltf file;
        std::vector<std::string> notices;
    };

    // Exports to a .glb, hands the written file to the validator's list and reads the same bytes
    // back. A refusal is not caught here, so it fails the test that called; use Refusal where one
    // is expected.
    Exported Export(const modeler::Mesh& mesh) {
        const GltfFile file = ExportGltf(mesh, Container::Binary);
        const std::string glb = file.document + file.buffer;
        // The count gives each export of a test a name of its own. With one name a later export
        // would overwrite an earlier one, and only the last would be there to validate at the end.
        Validated(Write("export-" + std::to_string(++exported_) + ".glb", glb));
        return {ReadGltf::FromBytes(glb), file.notices};
    }

    // The refusal's message; "" when the mesh was exported.
    static std::string Refusal(const modeler::Mesh& mesh) {
        // Only a ProblemError counts as a refusal. Any other exception passes through and fails
        // the test.
        try {
            ExportGltf(mesh, Container::Binary);
        } catch (const problems::ProblemError& refused) {
            return refused.Problem().message;
        }
        return "";
    }

private:
    // GoogleTest makes a new fixture object for each test, so the count starts again from 0.
    int exported_ = 0;
};

TEST_F(GltfExport, ASkinnedColumnIsOneFileAsGlbAndAsGltfWithItsBin) {
    const RigBuilder rig = Column();
    const GltfFile glb = ExportGltf(rig.mesh, Container::Binary);
    const GltfFile separate = ExportGltf(rig.mesh, Container::Separate, BufferUri("column.bin"));
    const std::string gltf = Write("column.gltf", separate.document);
    // The .bin must be in the folder before the validator runs on the next line, as the .gltf
    // refers to it by its relative name.
    Write("column.bin", separate.buffer);
    EXPECT_TRUE(test_support::PassesGltfValidator({Write("column.glb", glb.document + glb.buffer), gltf}));
    // The same document and the same bytes, but for where the buffer is.
    ReadGltf fromGlb = ReadGltf::FromBytes(glb.document + glb.buffer);
    ReadGltf fromGltf = ReadGltf::FromBytes(separate.document, separate.buffer);
    EXPECT_EQ(fromGltf.Json()["buffers"][0]["uri"], "column.bin");
    // A copy, so that the document read from the file keeps its uri. With the uri taken out the
    // two containers must agree in full.
    nlohmann::json withoutUri = fromGltf.Json();
    withoutUri["buffers"][0].erase("uri");
    EXPECT_EQ(fromGlb.Json(), withoutUri);
    EXPECT_EQ(fromGlb.Buffer(0), fromGltf.Buffer(0));

    // The Chest's tip starts no other Ostrod, so it becomes the leaf Chest_end. It is a node to
    // mark the end of the branch but no joint, which is why the list of joint names below has
    // three entries and not four.
    EXPECT_EQ(fromGlb.Tree(fromGlb.Node("Armature")), "Armature(Hips(Spine(Chest(Chest_end))))");
    EXPECT_EQ(fromGlb.JointNames(), (std::vector<std::string>{"Hips", "Spine", "Chest"}));
    EXPECT_EQ(fromGlb.Json()["skins"][0]["skeleton"], fromGlb.Node("Armature"));
    // glTF has readers ignore the transform of a skinned mesh's node, so the vertices must already
    // be in the file's space and the node must carry none.
    const nlohmann::json& meshNode = fromGlb.Json()["nodes"][fromGlb.Node("Mesh")];
    EXPECT_FALSE(meshNode.contains("translation") || meshNode.contains("rotation") || meshNode.contains("scale") ||
                 meshNode.contains("matrix"));
    EXPECT_EQ(fromGlb.Json()["scenes"][0]["nodes"], (nlohmann::json{fromGlb.Node("Armature"), fromGlb.Node("Mesh")}));
    // Sixteen points, fourteen quads cut in two.
    EXPECT_EQ(fromGlb.Attribute("POSITION").size(), 16u * 3);
    // Sixteen vertices for 84 indices show that faces share their corners and that no vertex is
    // made anew for each face.
    EXPECT_EQ(fromGlb.Indices().size(), 14u * 2 * 3);
}

// Each row builds a few Ostrods and gives the tree expected below the armature, the skin's joints
// in order and the notice expected, if there is one. The joints are listed depth first, a parent
// before its children.
TEST_F(GltfExport, JointsAreTheOstrodsOfOneStartPointAndOneNameAndTheirTipsEndTheBranches) {
    struct Case {
        const char* name;
        std::function<void(RigBuilder&)> make;
        const char* tree;  // below the armature
        std::vector<std::string> joints;
        // Left empty, it means more than that nothing is checked: the loop below then asserts that
        // none of the three kinds of notice was given.
        const char* said = "";
    };
    const Case cases[] = {
        {"a chain",
         [](RigBuilder& r) {
             const PointId a = r.Point(0, 0, 0), b = r.Point(0, 1, 0), c = r.Point(0, 2, 0);
             r.Ostrod(a, b, "A");
             r.Ostrod(b, c, "B");
         },
         "A(B(B_end))",
         {"A", "B"}},
        {"a joint of two Ostrods leading to a child each",
         [](RigBuilder& r) {
             // Both Ostrods start at one point under one name, so they make a single joint, with a
             // child at each tip.
             const PointId a = r.Point(0, 0, 0), b = r.Point(-1, 1, 0), c = r.Point(1, 1, 0);
             r.Ostrod(a, b, "A");
             r.Ostrod(a, c, "A");
             r.Ostrod(b, r.Point(-1, 2, 0), "B");
             r.Ostrod(c, r.Point(1, 2, 0), "C");
         },
         "A(B(B_end), C(C_end))",
         {"A", "B", "C"}},
        {"one start point, two names: two joints",
         [](RigBuilder& r) {
             // The point is shared but the names differ, so neither joint is the parent of the
             // other and both hang from the armature.
             const PointId a = r.Point(0, 0, 0);
             r.Ostrod(a, r.Point(0, 1, 0), "A");
             r.Ostrod(a, r.Point(1, 0, 0), "X");
         },
         "A(A_end), X(X_end)",
         {"A", "X"}},
        {"a branch detached from its joint starts a joint of its own",
         [](RigBuilder& r) {
             // Here apart lies in the same place as a but is another point. Ostrods are joined by
             // the point's identity and never by its position, so the second A is a joint of its
             // own and needs a new name.
             const PointId a = r.Point(0, 0, 0), apart = r.Point(0, 0, 0), b = r.Point(-1, 1, 0), c = r.Point(1, 1, 0);
             r.Ostrod(a, b, "A");
             r.Ostrod(apart, c, "A");
             r.Ostrod(b, r.Point(-1, 2, 0), "B");
             r.Ostrod(c, r.Point(1, 2, 0), "C");
         },
         "A(B(B_end)), A.001(C(C_end))",
         {"A", "B", "A.001", "C"},
         "made unique: \"A\" as \"A.001\""},
        {"a joint that leads on and ends too",
         [](RigBuilder& r) {
             // One tip of A is where B starts and the other is free, so A gets both a child joint
             // and an end.
             const PointId a = r.Point(0, 0, 0), b = r.Point(0, 1, 0);
             r.Ostrod(a, b, "A");
             r.Ostrod(a, r.Point(1, 0, 0), "A");
             r.Ostrod(b, r.Point(0, 2, 0), "B");
         },
         "A(B(B_end), A_end)",
         {"A", "B"}},
        {"children in the scan order of the Ostrods they hang from",
         [](RigBuilder& r) {
             // Late comes before A in the scan, yet A is the first joint because it is the root.
             // The scan order only settles the order among siblings, so Late stands before Later.
             const PointId a = r.Point(0, 0, 0), b = r.Point(0, 1, 0);
             r.Ostrod(b, r.Point(0, 2, 0), "Late");
             r.Ostrod(a, b, "A");
             r.Ostrod(b, r.Point(1, 2, 0), "Later");
         },
         "A(Late(Late_end), Later(Later_end))",
         {"A", "Late", "Later"}},
        {"no name, or an empty one, is the window's \"Bone N\"",
         [](RigBuilder& r) {
             // The number is the Ostrod's place in the scan counted from 1, and not a count of the
             // nameless ones: the first is A, so the next two are Bone 2 and Bone 3.
             const PointId a = r.Point(0, 0, 0), b = r.Point(0, 1, 0);
             r.Ostrod(a, b, "A");
             r.Ostrod(b, r.Point(0, 2, 0), "");
             // Added to the mesh directly, so that the name tag is present with an empty value.
             r.mesh.AddPolygon(kOstrodType, std::vector<PointId>{b, r.Point(1, 1, 0)}, {{kNameTag, ""}});
         },
         "A(Bone 2(Bone 2_end), Bone 3(Bone 3_end))",
         {"A", "Bone 2", "Bone 3"}},
        {"Ostrods of one point and of none are left out",
         [](RigBuilder& r) {
             const PointId a = r.Point(0, 0, 0), b = r.Point(0, 1, 0);
             r.Ostrod(a, b, "A");
             r.mesh.AddPolygon(kOstrodType, std::vector<PointId>{b}, {{kNameTag, "One"}});
             r.mesh.AddPolygon(kOstrodType, std::vector<PointId>{}, {{kNameTag, "None"}});
         },
         "A(A_end)",
         {"A"},
         "2 Ostrods have fewer than two points, so no tip: left out"},
        {"a name given twice counts on past one that is there already",
         [](RigBuilder& r) {
             // Hips.001 would be the first free number for the second Hips, but a later Ostrod has
             // that name from the start and keeps it. Names given in the rig are thus reserved
             // before any number is handed out, and the count goes on to 002.
             r.Ostrod(r.Point(0, 0, 0), r.Point(0, 1, 0), "Hips");
             r.Ostrod(r.Point(1, 0, 0), r.Point(1, 1, 0), "Hips");
             r.Ostrod(r.Point(2, 0, 0), r.Point(2, 1, 0), "Hips.001");
         },
         "Hips(Hips_end), Hips.002(Hips.002_end), Hips.001(Hips.001_end)",
         {"Hips", "Hips.002", "Hips.001"},
         "made unique: \"Hips\" as \"Hips.002\""},
        {"an end takes a number where a joint has its name",
         [](RigBuilder& r) {
             // The second joint's own name wins over the name made for the first joint's end,
             // whichever comes first in the tree. Only made-up names give way.
             r.Ostrod(r.Point(0, 0, 0), r.Point(0, 1, 0), "A");
             r.Ostrod(r.Point(1, 0, 0), r.Point(1, 1, 0), "A_end");
         },
         "A(A_end.001), A_end(A_end_end)",
         {"A", "A_end"},
         "made unique: \"A_end\" as \"A_end.001\""},
        {"the armature's and the mesh's nodes too",
         [](RigBuilder& r) { r.Ostrod(r.Point(0, 0, 0), r.Point(0, 1, 0), "Armature"); },
         "Armature(Armature_end)",
         {"Armature"},
         "made unique: \"Armature\" as \"Armature.001\""},
        {"bytes that are not UTF-8",
         [](RigBuilder& r) { r.Ostrod(r.Point(0, 0, 0), r.Point(0, 1, 0), "Arm\xFF"); },
         "Arm\xEF\xBF\xBD(Arm\xEF\xBF\xBD_end)",
         {"Arm\xEF\xBF\xBD"},
         "not UTF-8"},
    };
    for (const Case& c : cases) {
        RigBuilder rig;
        c.make(rig);
        // Without a face the export writes no skin, and the look-up of the skeleton below would
        // find nothing.
        AddTriangle(rig);
        const Exported exported = Export(rig.mesh);
        const ReadGltf& file = exported.file;
        // The armature is found through the skin and not by its name, because one of the rows has
        // a joint called Armature and the node is then Armature.001.
        const int armature = file.Json()["skins"][0]["skeleton"];
        EXPECT_EQ(file.Tree(armature), file.Json()["nodes"][armature]["name"].get<std::string>() + "(" + c.tree + ")")
            << c.name;
        EXPECT_EQ(file.JointNames(), c.joints) << c.name;
        if (*c.said) {
            EXPECT_TRUE(Says(exported.notices, c.said)) << c.name << ": " << Joined(exported.notices);
        }
        // Notices that a row does not expect must be absent. A row that expects "made unique"
        // skips the word "unique" and is still held to say nothing of "left out" or "UTF-8".
        for (const char* other : {"unique", "left out", "UTF-8"}) {
            if (std::string(c.said).find(other) != std::string::npos) continue;
            EXPECT_FALSE(Says(exported.notices, other)) << c.name << ": " << Joined(exported.notices);
        }
    }
}

// In a ring every joint is the child of another, so there is no root to hang from the armature.
// The export must refuse such a rig, since a walk from the roots would miss the ring without a
// word.
TEST_F(GltfExport, AClosedChainOfOstrodsHasNoTreeAndIsRefused) {
    struct Case {
        const char* name;
        std::function<void(RigBuilder&)> make;
    };
    const Case cases[] = {
        {"two Ostrods each starting at the other's tip",
         [](RigBuilder& r) {
             const PointId a = r.Point(0, 0, 0), b = r.Point(0, 1, 0);
             r.Ostrod(a, b, "A");
             r.Ostrod(b, a, "B");
         }},
        {"an Ostrod whose tip is its own start",
         [](RigBuilder& r) {
             // The shortest chain there is: one point is both start and tip, which makes the joint
             // its own parent.
             const PointId a = r.Point(0, 0, 0);
             r.Ostrod(a, a, "Loop");
         }},
        {"a ring beside a tree",
         [](RigBuilder& r) {
             // This row has a proper root as well, so it is not enough for the export to find one
             // root: all joints must be reached from some root.
             r.Ostrod(r.Point(5, 0, 0), r.Point(5, 1, 0), "Fine");
             const PointId a = r.Point(0, 0, 0), b = r.Point(0, 1, 0), c = r.Point(1, 1, 0);
             r.Ostrod(a, b, "A");
             r.Ostrod(b, c, "B");
             r.Ostrod(c, a, "C");
         }},
    };
    for (const Case& c : cases) {
        RigBuilder rig;
        c.make(rig);
        AddTriangle(rig);
        const std::string refusal = Refusal(rig.mesh);
        EXPECT_NE(refusal.find("closed chain of tips"), std::string::npos) << c.name << ": " << refusal;
        // The check that can be called without exporting must refuse the same rigs as the export
        // itself.
        EXPECT_THROW(CheckExportable(rig.mesh), problems::ProblemError) << c.name;
    }
}

// Five joints along x, each an Ostrod a unit long, and points weighed in every way there is.
struct WeighedPoint {
    const char* name;
    Vec3 place;
    std::vector<std::pair<int, double>> weights;  // (joint, weight)
    // Both have four entries, one for each slot of the file. Slots not in use hold joint 0 with a
    // weight of 0.
    std::vector<double> joints, kept;             // as the file has them
};

TEST_F(GltfExport, EachPointKeepsItsFourLargestWeightsMadeToSumToOne) {
    // The four largest weights of the first row are 0.5, 0.4, 0.3 and 0.2, which sum to 1.4; the
    // 0.1 is dropped before the others are scaled.
    const double w = 1.0 / 1.4;
    // The last four rows have no weight above 0 and fall back on distance. Ostrod j runs along x
    // from j to j + 1, so x = 2.4 is nearest to joint 2, whatever its height. The point (1, 0.5,
    // 0) is 0.5 away from Ostrods 0 and 1 alike, and the lower joint wins. The point at x = 7 is
    // nearest to the last tip, at x = 5, and goes to joint 4.
    const WeighedPoint points[] = {
        {"five joints: the four largest, largest first",
         {0.5, 0.1, 0},
         {{0, 0.1}, {1, 0.2}, {2, 0.3}, {3, 0.4}, {4, 0.5}},
         {4, 3, 2, 1},
         {0.5 * w, 0.4 * w, 0.3 * w, 0.2 * w}},
        {"equal weights in the joints' order", {1.5, 0.1, 0}, {{2, 0.5}, {1, 0.5}}, {1, 2, 0, 0}, {0.5, 0.5, 0, 0}},
        {"five equal: the first four joints",
         {2.5, 0.1, 0},
         {{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}},
         {0, 1, 2, 3},
         {0.25, 0.25, 0.25, 0.25}},
        {"one joint, a weight of two", {3.5, 0.1, 0}, {{3, 2}}, {3, 0, 0, 0}, {1, 0, 0, 0}},
        {"no weight: the joint of the nearest Ostrod", {2.4, 3, 0}, {}, {2, 0, 0, 0}, {1, 0, 0, 0}},
        {"weights of 0 only: the nearest again", {4.9, -0.2, 0}, {{1, 0}}, {4, 0, 0, 0}, {1, 0, 0, 0}},
        {"as near two Ostrods: the first joint", {1, 0.5, 0}, {}, {0, 0, 0, 0}, {1, 0, 0, 0}},
        {"beyond the last tip: the last joint", {7, 0, 0}, {}, {4, 0, 0, 0}, {1, 0, 0, 0}},
    };
    RigBuilder rig;
    std::vector<PointId> made;
    for (const WeighedPoint& p : points) made.push_back(rig.Point(p.place.x, p.place.y, p.place.z));
    // Only points that are corners of a face become vertices, so overlapping triangles are laid
    // over all eight points to bring each of them into the file.
    for (std::size_t p = 0; p + 2 < made.size(); ++p) rig.Face({made[p], made[p + 1], made[p + 2]});
    std::vector<PointId> joints;
    // Five Ostrods end to end need six points.
    for (int j = 0; j <= 5; ++j) joints.push_back(rig.Point(j, 0, 0));
    std::vector<std::vector<Weight>> maps(5);
    // The table lists weights by point, but a mesh holds them by map, so they are sorted here into
    // one list for each joint. The order inside a row carries over only between points, not
    // between joints, so ties have to be settled by the joint's number.
    for (std::size_t p = 0; p < made.size(); ++p)
        for (const auto& [joint, weight] : points[p].weights) maps[std::size_t(joint)].push_back({made[p], weight});
    for (int j = 0; j < 5; ++j) {
        const std::string name = "J" + std::to_string(j);
        rig.Ostrod(joints[std::size_t(j)], joints[std::size_t(j) + 1], name, name);
        rig.Map(name, maps[std::size_t(j)]);
    }
    const Exported exported = Export(rig.mesh);
    const std::vector<double> jointsRead = exported.file.Attribute("JOINTS_0");
    const std::vector<double> weightsRead = exported.file.Attribute("WEIGHTS_0");
    // An ASSERT, because the loop below indexes the joints by point and slot and would read past
    // the end of a shorter list.
    ASSERT_EQ(jointsRead.size(), std::size(points) * 4);
    for (std::size_t p = 0; p < std::size(points); ++p) {
        double sum = 0;
        for (std::size_t slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(jointsRead[p * 4 + slot], points[p].joints[slot]) << points[p].name << " slot " << slot;
            EXPECT_NEAR(weightsRead[p * 4 + slot], points[p].kept[slot], 1e-7) << points[p].name << " slot " << slot;
            sum += weightsRead[p * 4 + slot];
        }
        EXPECT_NEAR(sum, 1, 1e-7) << points[p].name;
    }
    // These are the first row and the one of five equal weights. The count of four below includes
    // the point whose only weight is 0, as that counts as no weight.
    EXPECT_TRUE(Says(exported.notices, "2 points are weighed by more than four joints")) << Joined(exported.notices);
    EXPECT_TRUE(Says(exported.notices, "4 points are weighed by no joint")) << Joined(exported.notices);
}

// A has three Ostrods that name "gone", mapA and mapB; it skips the first, which is no map, and
// takes mapA. B finds mapA taken and is left without a map, so mapB is still free for C.
TEST_F(GltfExport, AJointWeighsByTheFirstMapItsOstrodsNameThatNoJointBeforeItTook) {
    RigBuilder rig;
    const PointId a = rig.Point(0, 0, 0), b = rig.Point(0, 1, 0), c = rig.Point(0, 2, 0), d = rig.Point(0, 3, 0);
    const PointId p = rig.Point(1, 0, 0), q = rig.Point(1, 1, 0), r = rig.Point(1, 2, 0);
    rig.Face({p, q, r});
    rig.Ostrod(a, b, "A", "gone");  // names no map
    rig.Ostrod(a, rig.Point(-1, 0, 0), "A", "mapA");
    rig.Ostrod(a, rig.Point(-2, 0, 0), "A", "mapB");  // a second map: A keeps the first
    rig.Ostrod(b, c, "B", "mapA");                    // taken by A already: B weighs nothing
    rig.Ostrod(c, d, "C", "mapB");
    rig.Map("mapA", {{p, 1}, {q, 1}});
    rig.Map("mapB", {{q, 1}, {r, 1}});
    const Exported exported = Export(rig.mesh);
    const std::vector<double> joints = exported.file.Attribute("JOINTS_0");
    const std::vector<double> weights = exported.file.Attribute("WEIGHTS_0");
    ASSERT_EQ(exported.file.JointNames(), (std::vector<std::string>{"A", "B", "C"}));
    // Point p is in mapA only and goes to joint 0, r is in mapB only and goes to joint 2, and q is
    // in both and gets half of each. Joint 1, which is B, weighs no point, and a 0 in an unused
    // slot is just filling.
    EXPECT_EQ(std::vector<double>(joints.begin(), joints.begin() + 12),
              (std::vector<double>{0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(std::vector<double>(weights.begin(), weights.begin() + 12),
              (std::vector<double>{1, 0, 0, 0, 0.5, 0.5, 0, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(Says(exported.notices, "name no weight map of the mesh weigh nothing: \"gone\""))
        << Joined(exported.notices);
    EXPECT_TRUE(Says(exported.notices, "several weight maps take the first in scan order: \"A\""))
        << Joined(exported.notices);
    EXPECT_TRUE(
        Says(exported.notices, "more than one joint weigh the first of them only, the others nothing: \"mapA\""))
        << Joined(exported.notices);
}

// The product of two column-major 4x4 matrices given as rows of the file's floats.
double IdentityError(const std::vector<double>& inverse, const Vec3& head, const Quaternion& turn) {
    const Matrix3 r = RotationMatrix(turn);
    double error = 0;
    for (int row = 0; row < 3; ++row) {
        // The first three columns of the world matrix are the turn and the fourth is the head.
        for (int column = 0; column < 4; ++column) {
            double sum = 0;  // (inverse * world)[row][column]
            for (int k = 0; k < 3; ++k) {
                const double world = column < 3 ? r[std::size_t(k)][std::size_t(column)]
                                                : (k == 0   ? head.x
                                                   : k == 1 ? head.y
                                                            : head.z);
                // The file's matrices run down the columns, so the element at row and column k is
                // at k * 4 + row, while the turn's matrix above is indexed by row first.
                sum += inverse[std::size_t(k) * 4 + std::size_t(row)] * world;
            }
            // The world matrix ends in a row of 0 0 0 1, so the inverse's own translation, at 12
            // to 14, is added in the last column only.
            if (column == 3) sum += inverse[12 + std::size_t(row)];
            error = std::max(error, std::fabs(sum - (row == column ? 1 : 0)));
        }
    }
    return error;
}

TEST_F(GltfExport, PlacesAndTurnsAreInMetresWithYUpTakenThereOnceFromTheRigsSpace) {
    // Centimetres with +Z up: a quarter turn about x takes +Z to +Y.
    const std::string space = rig::RigSpaceText({0.01, {-std::sqrt(0.5), 0, 0, std::sqrt(0.5)}});
    const Quaternion hipsTurn = Normalized({0.1, 0.2, 0.3, 0.9});
    // Normalized this is a quarter turn about z, as z and w are equal. With the uneven turn of the
    // hips it makes sure that a product in the wrong order would show.
    const Quaternion spineTurn = Normalized({0, 0, 0.5, 0.5});
    RigBuilder rig;
    // The corner 100 up along z must come out as 1 along y, which checks the scale and the turn at
    // once.
    rig.Face({rig.Point(0, 0, 0), rig.Point(100, 0, 0), rig.Point(0, 0, 100)});
    const PointId hips = rig.Point(10, 20, 30), spine = rig.Point(10, 20, 130), top = rig.Point(10, 20, 230);
    modeler::Tags hipsTags = FrameTags(hipsTurn), spineTags = FrameTags(spineTurn);
    // Both Ostrods carry the same space. It must be applied once to the whole rig and not once
    // more for each joint down the chain.
    hipsTags[rig::kRigSpaceTag] = spineTags[rig::kRigSpaceTag] = space;
    rig.Ostrod(hips, spine, "Hips", "", hipsTags);
    rig.Ostrod(spine, top, "Spine", "", spineTags);
    const Exported exported = Export(rig.mesh);
    const ReadGltf& file = exported.file;

    const std::vector<double> positions = file.Attribute("POSITION");
    const double metresYUp[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_EQ(positions.size(), std::size(metresYUp));
    for (std::size_t i = 0; i < positions.size(); ++i) EXPECT_NEAR(positions[i], metresYUp[i], 1e-7) << i;
    // This turn takes (x, y, z) to (x, z, -y). With the scale of 0.01 the hips at (10, 20, 30)
    // come to (0.1, 0.3, -0.2), and the spine, 100 higher in z, to (0.1, 1.3, -0.2).
    const Quaternion toFile{-std::sqrt(0.5), 0, 0, std::sqrt(0.5)};
    const Vec3 hipsHead{0.1, 0.3, -0.2};
    const Vec3 spineHead{0.1, 1.3, -0.2};
    // The order of the factors matters: the joint's own turn comes first and the turn into the
    // file's space is applied to its result.
    const Quaternion hipsWorld = Product(toFile, hipsTurn), spineWorld = Product(toFile, spineTurn);
    const nlohmann::json& hipsNode = file.Json()["nodes"][file.Node("Hips")];
    const nlohmann::json& spineNode = file.Json()["nodes"][file.Node("Spine")];
    // Node transforms are written in the JSON as doubles, so they are held to 1e-15; what goes
    // through the buffer is 32-bit floats and is held only to about 1e-7.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(hipsNode["translation"][i].get<double>(),
                    (i == 0   ? hipsHead.x
                     : i == 1 ? hipsHead.y
                              : hipsHead.z),
                    1e-15);
    const double hipsRotation[] = {hipsWorld.x, hipsWorld.y, hipsWorld.z, hipsWorld.w};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(hipsNode["rotation"][i].get<double>(), hipsRotation[i], 1e-15);
    // The spine's node below the hips': the hips' frame taken back out of the spine's.
    const Vec3 offset = Rotate(Conjugate(hipsWorld), Subtract(spineHead, hipsHead));
    const Quaternion local = Product(Conjugate(hipsWorld), spineWorld);
    const double spineOffset[] = {offset.x, offset.y, offset.z};
    const double spineRotation[] = {local.x, local.y, local.z, local.w};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(spineNode["translation"][i].get<double>(), spineOffset[i], 1e-15);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(spineNode["rotation"][i].get<double>(), spineRotation[i], 1e-15);
    // Each inverse bind matrix undoes its joint's frame, to a float's precision.
    const std::vector<double> inverses = file.Values(file.Json()["skins"][0]["inverseBindMatrices"].get<std::size_t>());
    // The matrices follow the order of the joints, 16 numbers each: the hips first, then the
    // spine.
    EXPECT_LT(IdentityError({inverses.begin(), inverses.begin() + 16}, hipsHead, hipsWorld), 1e-6);
    EXPECT_LT(IdentityError({inverses.begin() + 16, inverses.end()}, spineHead, spineWorld), 1e-6);
}

TEST_F(GltfExport, AJointWithoutABindRotationHasTheFilesAxesAndAMeshWithoutASpaceIsInMetresYUp) {
    RigBuilder rig;
    AddTriangle(rig);
    rig.Ostrod(rig.Point(1, 2, 3), rig.Point(1, 3, 3), "A");
    const Exported exported = Export(rig.mesh);
    const nlohmann::json& node = exported.file.Json()["nodes"][exported.file.Node("A")];
    // The comparison with whole numbers is exact and works because nlohmann::json compares
    // integers and floating-point numbers by value.
    EXPECT_EQ(node["translation"], (nlohmann::json{1, 2, 3}));
    // A rotation left out means no turn in glTF, so the node takes the axes of its parent. The
    // end's translation below is the tip less the head: (1, 3, 3) - (1, 2, 3) = (0, 1, 0).
    EXPECT_FALSE(node.contains("rotation"));
    EXPECT_EQ(exported.file.Json()["nodes"][exported.file.Node("A_end")]["translation"], (nlohmann::json{0, 1, 0}));
}

// A model without joints keeps its space on its first polygon, where no Ostrod can: read only
// there, and only when no Ostrod carries a space of its own. Where it is not read the file is the
// one the mesh makes without it, byte for byte.
TEST_F(GltfExport, TheFirstPolygonsSpaceHoldsWhereNoOstrodCarriesOne) {
    const std::string centimetres = rig::RigSpaceText({0.01, {}});
    const std::string metres = rig::RigSpaceText({1, {}});
    enum class Ostrods { None, WithSpace, WithoutSpace };
    struct Case {
        const char* name;
        Ostrods ostrods;
        // The corners reach to x = 100, so the outcome shows in one number: 1 if the centimetres
        // were applied, 100 if they were not.
        bool onFirst;        // the centimetres on the first polygon, else on the second
        std::string tagged;  // its text
        double farthest;     // the largest x of a vertex in the file
    };
    const Case cases[] = {
        {"no Ostrods: the first polygon's", Ostrods::None, true, centimetres, 1},
        {"no Ostrods: the second polygon's is not read", Ostrods::None, false, centimetres, 100},
        {"no Ostrods: one that reads as no space", Ostrods::None, true, "0 0 0 0 1", 100},
        {"an Ostrod without a space: the first polygon's", Ostrods::WithoutSpace, true, centimetres, 1},
        {"an Ostrod's own over the first polygon's", Ostrods::WithSpace, true, centimetres, 100},
    };
    for (const Case& c : cases) {
        // Builds the row's mesh with the tag or without it and alike in all else, so that a
        // difference between two exports can only come from the tag.
        const auto mesh = [&c, &metres](bool tagged) {
            RigBuilder rig;
            for (int face = 0; face < 2; ++face) {
                const std::vector<PointId> corners{rig.Point(0, 0, face), rig.Point(100, 0, face),
                                                   rig.Point(0, 100, face)};
                // With onFirst set this is true for face 0, and without it for face 1; the other
                // face is always plain.
                if (tagged && (face == 0) == c.onFirst)
                    rig.mesh.AddPolygon(gltf_test::kFace, corners, {{rig::kRigSpaceTag, c.tagged}});
                else rig.Face(corners);
            }
            if (c.ostrods != Ostrods::None)
                rig.Ostrod(
                    rig.Point(0, 0, 0), rig.Point(0, 1, 0), "A", "",
                    c.ostrods == Ostrods::WithSpace ? modeler::Tags{{rig::kRigSpaceTag, metres}} : modeler::Tags{});
            return rig.mesh;
        };
        const Exported exported = Export(mesh(true));
        double farthest = 0;
        const std::vector<double> positions = exported.file.Attribute("POSITION");
        // Positions are x, y, z in turn, so steps of three visit each x.
        for (std::size_t i = 0; i < positions.size(); i += 3) farthest = std::max(farthest, positions[i]);
        EXPECT_NEAR(farthest, c.farthest, 1e-6) << c.name;
        // A farthest x of 100 marks the rows whose tag must be ignored. Only there must the
        // exports with and without the tag be the same.
        if (c.farthest != 100) continue;
        const GltfFile tagged = ExportGltf(mesh(true), Container::Binary);
        const GltfFile untagged = ExportGltf(mesh(false), Container::Binary);
        EXPECT_TRUE(tagged.document == untagged.document && tagged.buffer == untagged.buffer) << c.name;
    }
}

TEST_F(GltfExport, ACoordinateBeyondTheRangeOfA32BitFloatIsRefused) {
    // Doubles above FLT_MAX round down to it up to half a float's step past it.
    const double halfStep = std::ldexp(1.0, 103);
    // At exactly half a step the rounding goes to even, which here is up and out of range. The
    // last double that still rounds down to FLT_MAX is therefore the one just before the half.
    const double last = std::nextafter(double(FLT_MAX) + halfStep, 0.0);
    const double past = double(FLT_MAX) + halfStep;
    struct Case {
        const char* name;
        // The x of one vertex, the x of the joint's start, and the number of metres to a unit of
        // the rig.
        double vertex, joint, metres;
        bool refused;
    };
    // The limit holds for what is written, in metres. So 1e38 at 10 metres a unit becomes 1e39 and
    // is refused, while 1e39 at 0.01 becomes 1e37 and passes. It also holds for differences: a
    // start at -FLT_MAX and a tip at FLT_MAX are each in range, but the tip's translation from the
    // joint is twice that.
    const Case cases[] = {
        {"a vertex at the largest float", FLT_MAX, 0, 1, false},
        {"a vertex at the last double that rounds to it", last, 0, 1, false},
        {"a vertex past it", past, 0, 1, true},
        {"a vertex past it the other way", -past, 0, 1, true},
        {"a joint past it", 0, past, 1, true},
        {"a joint whose tip is at the largest float from it", 0, -FLT_MAX, 1, true},
        {"in range only before the rig's space makes it metres", 1e38, 0, 10, true},
        {"out of range only before it", 1e39, 0, 0.01, false},
    };
    for (const Case& c : cases) {
        RigBuilder rig;
        rig.Face({rig.Point(c.vertex, 0, 0), rig.Point(0, 1, 0), rig.Point(0, 0, 1)});
        const PointId start = rig.Point(c.joint, 0, 0);
        // In the rows about a vertex the tip lies where the start does, so the joint adds no large
        // number of its own. They are still two points, so this is no closed chain.
        rig.Ostrod(start, rig.Point(c.joint == 0 ? 0 : FLT_MAX, 0, 0), "A", "",
                   {{rig::kRigSpaceTag, rig::RigSpaceText({c.metres, {}})}});
        const std::string refusal = Refusal(rig.mesh);
        if (!c.refused) {
            EXPECT_EQ(refusal, "") << c.name;
            // Exported once more through the fixture, so that files at the very edge of the range
            // go to the validator as well.
            Export(rig.mesh);
            continue;
        }
        EXPECT_NE(refusal.find("beyond the range of a 32-bit float"), std::string::npos) << c.name << ": " << refusal;
    }
}

TEST_F(GltfExport, AMeshLeavesOutWhatIsNoTriangleSayingSo) {
    RigBuilder rig = Column();
    const PointId a = rig.Point(5, 0, 0), b = rig.Point(6, 0, 0);
    // The line has two points and the single vertex one, neither enough for a triangle. Both are
    // counted in one notice, and the column must come out as if they were not there.
    rig.mesh.AddPolygon(TagMake("LINE"), std::vector<PointId>{a, b});
    rig.mesh.AddPolygon(TagMake("VRTX"), std::vector<PointId>{a});
    const Exported exported = Export(rig.mesh);
    EXPECT_TRUE(Says(exported.notices, "2 polygons have fewer than three points")) << Joined(exported.notices);
    EXPECT_EQ(exported.file.Attribute("POSITION").size(), 16u * 3) << "the line's points are no vertices";
}

// A mesh with nothing glTF holds is a file of an empty scene, which readers take.
TEST_F(GltfExport, AMeshOfNothingToHoldIsAnEmptyScene) {
    RigBuilder rig;
    // Neither polygon can be held: a line has no triangle, and an Ostrod of one point has no tip
    // and so makes no joint.
    rig.mesh.AddPolygon(TagMake("LINE"), std::vector<PointId>{rig.Point(0, 0, 0), rig.Point(1, 0, 0)});
    rig.mesh.AddPolygon(kOstrodType, std::vector<PointId>{rig.Point(2, 0, 0)});
    for (const modeler::Mesh& mesh : {modeler::Mesh(), rig.mesh}) {
        const Exported exported = Export(mesh);
        // The scene is an object without a list of nodes, not one with an empty list.
        EXPECT_EQ(exported.file.Json()["scenes"], nlohmann::json::array({nlohmann::json::object()}));
        EXPECT_FALSE(exported.file.Json().contains("nodes") || exported.file.Json().contains("buffers"));
    }
}

TEST_F(GltfExport, ARigWithoutFacesIsItsJointsMovedToTheRestPoseByAnAnimationOfOneKey) {
    RigBuilder rig;
    const PointId a = rig.Point(0, 1, 0), b = rig.Point(0, 2, 0);
    // One joint has a turn and the other has none, so the loop below meets both a node with a
    // rotation and one without.
    rig.Ostrod(a, b, "Hips", "", FrameTags(Normalized({0, 0.3, 0, 1})));
    rig.Ostrod(b, rig.Point(1, 3, 0), "Spine");
    const Exported exported = Export(rig.mesh);
    const ReadGltf& file = exported.file;
    EXPECT_FALSE(file.Json().contains("meshes") || file.Json().contains("skins"));
    EXPECT_EQ(file.Tree(file.Node("Armature")), "Armature(Hips(Spine(Spine_end)))");
    const nlohmann::json& animation = file.Json()["animations"][0];
    // Two joints with a translation and a rotation each make four channels.
    ASSERT_EQ(animation["channels"].size(), 4u);
    for (const nlohmann::json& channel : animation["channels"]) {
        const nlohmann::json& node = file.Json()["nodes"][channel["target"]["node"].get<std::size_t>()];
        const std::string path = channel["target"]["path"];
        const nlohmann::json& sampler = animation["samplers"][channel["sampler"].get<std::size_t>()];
        EXPECT_EQ(file.Values(sampler["input"]), (std::vector<double>{0}));
        const std::vector<double> key = file.Values(sampler["output"]);
        // A node leaves out a transform that does nothing, but the animation still has a key for
        // it. The missing value is filled in with glTF's default: no turn, or no offset.
        const nlohmann::json rest =
            node.value(path, path == "rotation" ? nlohmann::json{0, 0, 0, 1} : nlohmann::json{0, 0, 0});
        ASSERT_EQ(key.size(), rest.size()) << node["name"] << " " << path;
        for (std::size_t i = 0; i < key.size(); ++i)
            EXPECT_NEAR(key[i], rest[i].get<double>(), 1e-7) << node["name"] << " " << path;
    }
}

// Each limit is tried on both sides. The highest of 65,535 indices is 65,534; with one vertex more
// it is 65,535, which fits 16 bits, but glTF keeps the largest value of a type free for restarting
// a primitive. Joint numbers have no such exception: 256 joints end at 255, which a byte holds,
// and 257 do not.
TEST_F(GltfExport, IndicesAndJointNumbersTakeTheSmallestTypeThatHoldsThem) {
    struct Case {
        const char* name;
        int vertices, joints;
        int indexType, jointType;
    };
    const Case cases[] = {
        {"65,535 vertices, 256 joints", 65535, 256, 5123, 5121},
        {"65,536 vertices, 257 joints", 65536, 257, 5125, 5123},
    };
    for (const Case& c : cases) {
        RigBuilder rig;
        std::vector<PointId> strip;
        // The points zigzag between y = 0 and y = 1, with x going up every second one: (0, 0), (0,
        // 1), (1, 0), (1, 1). Any three in a row make a triangle with an area.
        for (int v = 0; v < c.vertices; ++v) strip.push_back(rig.Point(double(v - v % 2) / 2, double(v % 2), 0));
        for (int v = 0; v + 2 < c.vertices; ++v)
            rig.Face({strip[std::size_t(v)], strip[std::size_t(v) + 1], strip[std::size_t(v) + 2]});
        PointId at = rig.Point(0, 5, 0);
        for (int j = 0; j < c.joints; ++j) {
            const PointId next = rig.Point(j + 1, 5, 0);
            // Only the first joint names the map and all points hang on it alone. The type of the
            // joint numbers must follow from how many joints the skin has, not from the highest
            // one in use.
            rig.Ostrod(at, next, "J" + std::to_string(j), j == 0 ? "all" : "");
            at = next;
        }
        std::vector<Weight> all;
        for (const PointId p : strip) all.push_back({p, 1});
        rig.Map("all", all);
        const Exported exported = Export(rig.mesh);
        EXPECT_EQ(
            exported.file.Json()["accessors"][exported.file.Primitive()["indices"].get<std::size_t>()]["componentType"],
            c.indexType)
            << c.name;
        EXPECT_EQ(
            exported.file.Json()["accessors"][exported.file.Primitive()["attributes"]["JOINTS_0"].get<std::size_t>()]
                                ["componentType"],
            c.jointType)
            << c.name;
    }
}

TEST_F(GltfExport, ASkinHoldsAtMost65536Joints) {
    // 65536 joints are numbered 0 to 65535, which is as far as 16 bits go; one more could not be
    // written.
    for (const std::size_t count : {kMostJoints, kMostJoints + 1}) {
        RigBuilder rig;
        AddTriangle(rig);
        const PointId root = rig.Point(0, 0, 0);
        // The Ostrods share one start point but have names of their own, so each is a separate
        // joint without a long chain having to be built.
        for (std::size_t j = 0; j < count; ++j) rig.Ostrod(root, rig.Point(double(j), 1, 0), "J" + std::to_string(j));
        const std::string refusal = Refusal(rig.mesh);
        if (count == kMostJoints) {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find("65536"), std::string::npos) << refusal;
        }
    }
}

// A slash is encoded like the rest, so a name can't lead into another folder: the argument is a
// file's name and not a path.
TEST(BufferUri, IsTheFileNameWithEveryByteButTheUnreservedPercentEncoded) {
    EXPECT_EQ(BufferUri("rig.bin"), "rig.bin");
    EXPECT_EQ(BufferUri("A-z_0.9~.bin"), "A-z_0.9~.bin");
    EXPECT_EQ(BufferUri("my rig #2.bin"), "my%20rig%20%232.bin");
    EXPECT_EQ(BufferUri("100%.bin"), "100%25.bin");
    // The encoding goes by bytes of UTF-8 and not by characters, so each of the two characters
    // gives three escapes.
    EXPECT_EQ(BufferUri("左腕.bin"), "%E5%B7%A6%E8%85%95.bin");
    EXPECT_EQ(BufferUri("a/b?c.bin"), "a%2Fb%3Fc.bin");
    // The folder is kept and the extension replaced whatever its case, so the buffer lands beside
    // its document.
    EXPECT_EQ(BufferPathFor("out/rig.gltf"), "out/rig.bin");
    EXPECT_EQ(BufferPathFor("rig.GLTF"), "rig.bin");
}

}  // namespace
}  // namespace gltf
