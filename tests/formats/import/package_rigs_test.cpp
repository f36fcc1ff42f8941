// The rigs of Debian's assimp-testmodels package, opened by the host program as a user opens
// them. For each: the rows are the file's joint tree as riggers see it, read here on its own (from
// the file's text for BVH, from its JSON and buffers for glTF, from assimp's node tree for the
// other formats): each joint's rows carry its own name, one for each child joint, its weight map on
// the first; the joints are as many and named as in the file; every joint's Ostrods start at its
// place in the bind pose, computed here from the file (BVH: the sum of the offsets; glTF: the mesh
// node's transform and the inverse bind matrices), or at least inside the box of the file's faces
// grown by 5 % (the other formats with faces); the faces are all there; and a drop (a hand onto
// the head, a leg detached) leaves the mesh that the plain model of drops says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "formats/import/assimp_import.h"
#include "formats/meshjson/mesh_file.h"
#include "tests/formats/import/import_fixture.h"
#include "tests/plugin/hierarchy/drop_model.h"
#include "tests/support/gltf_file.h"
#include "tests/support/process.h"

namespace import_test {
namespace {

namespace fs = std::filesystem;
using test_support::Outcome;

constexpr TagType kBone = TagMake("BONE");

// A joint as the test reads it from the file.
struct FileJoint {
    std::string name;
    int parent;  // index, the nearest joint above; -1 for a root joint
    bool weighted;
    std::optional<Vec3> place;  // in the bind pose, where the test computes it
    std::optional<Vec3> end;    // the end of a joint without children, where the file has one
};

struct Box {
    Vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void Add(const Vec3& p) {
        low = Vec3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = Vec3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // Whether the point lies in the box grown by that part of its size on every side.
    bool Holds(const Vec3& p, double grown) const {
        const auto in = [grown](double v, double a, double b) {
            const double margin = grown * (b - a);
            return v >= a - margin && v <= b + margin;
        };
        return in(p.x, low.x, high.x) && in(p.y, low.y, high.y) && in(p.z, low.z, high.z);
    }
};

struct FileReading {
    std::vector<FileJoint> joints;
    std::size_t faces = 0;
    std::optional<Box> box;  // of the faces' points, where the joints' places are only checked in it
};

// ---- the joint tree of a BVH file, from its text ----------------------------------------------
// Each ROOT and JOINT opens a joint at its parent's position plus its OFFSET; an End Site is the
// end of its joint.
std::vector<FileJoint> BvhJoints(const std::string& path) {
    std::ifstream in(path);
    std::vector<FileJoint> joints;
    std::vector<int> open;  // the joints whose braces are open; -1 for an end site
    std::string word, pending;
    bool endSite = false;
    Vec3 endAt;
    while (in >> word && word != "MOTION") {
        if (word == "ROOT" || word == "JOINT") {
            in >> pending;
        } else if (word == "End") {
            in >> word;  // "Site"
            endSite = true;
        } else if (word == "{") {
            const int parent = open.empty() ? -1 : open.back();
            const Vec3 at = parent < 0 ? Vec3{} : *joints[std::size_t(parent)].place;
            if (endSite) {
                endAt = at;
                open.push_back(-1);
                continue;
            }
            joints.push_back(FileJoint{pending, parent, false, at, std::nullopt});
            open.push_back(int(joints.size()) - 1);
        } else if (word == "OFFSET") {
            double x, y, z;
            in >> x >> y >> z;
            Vec3& at = open.back() < 0 ? endAt : *joints[std::size_t(open.back())].place;
            at = Vec3{at.x + x, at.y + y, at.z + z};
        } else if (word == "CHANNELS") {
            int count = 0;
            in >> count;
            for (int i = 0; i < count; ++i) in >> word;
        } else if (word == "}") {
            if (open.back() < 0) {
                joints[std::size_t(open[open.size() - 2])].end = endAt;
                endSite = false;
            }
            open.pop_back();
        }
    }
    return joints;
}

// ---- the skin of a glTF file, from its JSON and its buffers -----------------------------------
// The skins' joints in depth-first order of the scene, each at its place in the bind pose, as
// glTF 2.0 draws a skinned mesh (test_support::SkinnedMeshesOf); the first mesh that binds a joint
// holds. A joint is weighted where one of its sets of weights weighs a vertex.
std::vector<FileJoint> GltfJoints(const std::string& path) {
    const test_support::GltfFile file(path);
    const test_support::GltfNodes nodes = test_support::NodesOf(file);
    std::map<int, Vec3> bound;
    std::set<int> weighted;
    for (const test_support::GltfSkinnedMesh& mesh : test_support::SkinnedMeshesOf(file, nodes)) {
        for (std::size_t j = 0; j < mesh.joints.size(); ++j) {
            const test_support::Point3 at = test_support::Place(mesh.frames[j]);
            bound.emplace(mesh.joints[j], Vec3{at[0], at[1], at[2]});
        }
        for (const auto& vertex : mesh.vertices)
            for (const auto& set : vertex.weights)
                for (const auto& [joint, weight] : set) weighted.insert(joint);
    }
    std::vector<FileJoint> joints;
    std::map<int, int> jointOf;
    for (const int node : nodes.order) {
        if (!bound.count(node)) continue;
        int above = nodes.parent[std::size_t(node)];
        while (above >= 0 && !bound.count(above)) above = nodes.parent[std::size_t(above)];
        const auto& entry = file.Json()["nodes"][std::size_t(node)];
        jointOf[node] = int(joints.size());
        joints.push_back(FileJoint{entry.value("name", "nodes[" + std::to_string(node) + "]"),
                                   above < 0 ? -1 : jointOf.at(above), weighted.count(node) > 0, bound.at(node),
                                   std::nullopt});
    }
    return joints;
}

// ---- the joint tree of any other file, from assimp's node tree --------------------------------
// The joints: the nodes some mesh's bones name or, when no mesh has bones, the animated nodes;
// each below the nearest joint above it. A joint without child joints ends at its first child
// that is no joint and has no children and no meshes. The faces' box is the world positions of
// the meshes' vertices.
class NodeTreeJoints {
public:
    explicit NodeTreeJoints(const aiScene& scene) : scene_(scene) {
        const aiNode* root = scene.mRootNode;
        for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
            for (unsigned b = 0; b < scene.mMeshes[m]->mNumBones; ++b) {
                const aiBone* bone = scene.mMeshes[m]->mBones[b];
                if (const aiNode* node = root->FindNode(bone->mName)) {
                    named_.insert(node);
                    for (unsigned w = 0; w < bone->mNumWeights; ++w)
                        if (bone->mWeights[w].mWeight > 0) weighted_.insert(node);
                }
                anyBones_ = true;
            }
        }
        if (!anyBones_)
            for (unsigned a = 0; a < scene.mNumAnimations; ++a)
                for (unsigned c = 0; c < scene.mAnimations[a]->mNumChannels; ++c)
                    if (const aiNode* node = root->FindNode(scene.mAnimations[a]->mChannels[c]->mNodeName))
                        named_.insert(node);
        Collect(root, -1, aiMatrix4x4());
    }
    const std::vector<FileJoint>& Joints() const { return joints_; }
    const Box& Faces() const { return box_; }

private:
    void Collect(const aiNode* node, int parent, aiMatrix4x4 world) {
        world = world * node->mTransformation;
        for (unsigned m = 0; m < node->mNumMeshes; ++m) {
            const aiMesh* mesh = scene_.mMeshes[node->mMeshes[m]];
            for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
                const aiVector3D p = world * mesh->mVertices[v];
                box_.Add(Vec3{p.x, p.y, p.z});
            }
        }
        if (named_.count(node)) {
            joints_.push_back(
                FileJoint{node->mName.C_Str(), parent, weighted_.count(node) > 0, std::nullopt, std::nullopt});
            parent = int(joints_.size()) - 1;
        }
        for (unsigned i = 0; i < node->mNumChildren; ++i) Collect(node->mChildren[i], parent, world);
    }

    const aiScene& scene_;
    bool anyBones_ = false;
    std::set<const aiNode*> named_, weighted_;
    std::vector<FileJoint> joints_;
    Box box_;
};

// Faces, lines and points of every mesh, once per node that shows it.
std::size_t FaceCount(const aiNode* node, const aiScene& scene) {
    std::size_t count = 0;
    for (unsigned m = 0; m < node->mNumMeshes; ++m) count += scene.mMeshes[node->mMeshes[m]]->mNumFaces;
    for (unsigned i = 0; i < node->mNumChildren; ++i) count += FaceCount(node->mChildren[i], scene);
    return count;
}

// Where the test reads the joints from; for the node tree, whether their places are checked to lie
// in the faces' box (Collada's bind matrices put the one joint of the package's rig outside it).
enum class Source { BvhText, GltfFile, NodeTreeInFacesBox, NodeTree };

FileReading ReadFile(const std::string& path, Source source) {
    Assimp::Importer assimp;
    importer::ConfigureImporter(assimp);
    const aiScene* scene = assimp.ReadFile(path, importer::kReadFlags);
    if (scene == nullptr) {
        ADD_FAILURE() << path << ": " << assimp.GetErrorString();
        return {};
    }
    const std::size_t faces = FaceCount(scene->mRootNode, *scene);
    if (source == Source::BvhText) return FileReading{BvhJoints(path), faces, std::nullopt};
    if (source == Source::GltfFile) return FileReading{GltfJoints(path), faces, std::nullopt};
    const NodeTreeJoints tree(*scene);
    const bool boxed = source == Source::NodeTreeInFacesBox && faces > 0;
    return FileReading{tree.Joints(), faces, boxed ? std::optional<Box>(tree.Faces()) : std::nullopt};
}

// Each joint's child joints, in file order.
std::vector<std::vector<std::size_t>> ChildrenOf(const std::vector<FileJoint>& joints) {
    std::vector<std::vector<std::size_t>> children(joints.size());
    for (std::size_t j = 0; j < joints.size(); ++j)
        if (joints[j].parent >= 0) children[std::size_t(joints[j].parent)].push_back(j);
    return children;
}

// The rows the window shows for those joints: a joint's rows at its depth in the joint tree, one
// for each child joint (the weight map on the first), each followed by that child's rows.
void AddRows(const std::vector<FileJoint>& joints, const std::vector<std::vector<std::size_t>>& children, std::size_t j,
             int depth, std::string& rows) {
    const FileJoint& joint = joints[j];
    const auto row = [&](bool first) {
        rows +=
            std::to_string(depth) + "\t1\t" + joint.name + "\t" + (first && joint.weighted ? joint.name : "--") + "\n";
    };
    if (children[j].empty()) return row(true);
    for (std::size_t c = 0; c < children[j].size(); ++c) {
        row(c == 0);
        AddRows(joints, children, children[j][c], depth + 1, rows);
    }
}

std::string RowsOf(const std::vector<FileJoint>& joints) {
    const auto children = ChildrenOf(joints);
    std::string rows;
    for (std::size_t j = 0; j < joints.size(); ++j)
        if (joints[j].parent < 0) AddRows(joints, children, j, 0, rows);
    return rows + "\n";
}

// ---- the table -------------------------------------------------------------------------------

struct Rig {
    const char* file;  // in the package's folder
    Source source;
    std::size_t joints;
    const char* notice;  // what standard error says, after the file's name; "" for nothing
    // The drops: hand onto head, then leg to the top level; null for none.
    const char* hand;
    const char* head;
    const char* leg;
};

void PrintTo(const Rig& rig, std::ostream* out) { *out << rig.file; }

const Rig kRigs[] = {
    {"BVH/01_01.bvh", Source::BvhText, 31, "", "LeftHand", "Head", "LeftUpLeg"},
    {"BVH/Boxing_Toes.bvh", Source::BvhText, 21, "", "LeftWrist", "Head", "LeftKnee"},
    {"FBX/animation_with_skeleton.fbx", Source::NodeTreeInFacesBox, 14, "", "Bone.013", "Bone.006", "Bone.003"},
    {"FBX/huesitos.fbx", Source::NodeTreeInFacesBox, 9, "", "Bone.008", "Bone.006", "Bone.003"},
    {"FBX/spider.fbx", Source::NodeTreeInFacesBox, 0, "no joints found", nullptr, nullptr, nullptr},
    {"glTF2/simple_skin/simple_skin.gltf", Source::GltfFile, 2, "", nullptr, nullptr, nullptr},
    {"SMD/WusonSMD.smd", Source::NodeTreeInFacesBox, 1, "", nullptr, nullptr, nullptr},
    {"X/anim_test.x", Source::NodeTreeInFacesBox, 2, "bones that name no node are left out: \"joint3\", \"joint4\"",
     nullptr, nullptr, nullptr},
    {"X/BCN_Epileptic.X", Source::NodeTreeInFacesBox, 54, "", "B_Hand_Left", "B_Neck", "B_Hip_Left"},
    {"X/Testwuson.X", Source::NodeTreeInFacesBox, 37, "", "ForeLeg_L_05", "Neck", "HindLeg_R_01"},
    {"MD5/SimpleCube.md5mesh", Source::NodeTreeInFacesBox, 2, "", nullptr, nullptr, nullptr},
    {"MS3D/Wuson.ms3d", Source::NodeTreeInFacesBox, 0, "no joints found", nullptr, nullptr, nullptr},
    {"Collada/box_nested_animation.dae", Source::NodeTree, 1, "", nullptr, nullptr, nullptr},
};

class PackageRigs : public ScratchFolder, public ::testing::WithParamInterface<Rig> {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(OSTROD_TEST_MODELS))
            << OSTROD_TEST_MODELS << " is missing: install assimp-testmodels (./run test does)";
        ScratchFolder::SetUp();
        model_ = std::string(OSTROD_TEST_MODELS) + "/" + GetParam().file;
    }

    // The host program on the rig with that script, writing the mesh to out.
    Outcome Host(const std::string& script, const std::string& out) {
        return test_support::RunProgram(
            {.argv = {OSTROD_HOST, model_, "--script", Write("session.script", script), "--out", Path(out)}});
    }

    std::string model_;
};

bool Near(const Vec3& a, const Vec3& b) {
    const auto close = [](double p, double q) { return std::fabs(p - q) <= 1e-4 * std::max(1.0, std::fabs(q)); };
    return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

std::string Text(const Vec3& v) { return modeler::FormatPosition(v); }

TEST_P(PackageRigs, OpenWithEachBoneAtItsOwnJointInTheBindPose) {
    const Rig& rig = GetParam();
    const FileReading file = ReadFile(model_, rig.source);
    EXPECT_EQ(file.joints.size(), rig.joints);
    const Outcome run = Host("rows\nclose\n", "opened.json");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, RowsOf(file.joints));
    // The import's notice first; the window's own note on a mesh without Ostrods may follow it.
    const std::string notice = *rig.notice ? model_ + ": " + rig.notice + "\n" : "";
    EXPECT_EQ(run.err.substr(0, notice.empty() ? run.err.size() : notice.size()), notice);

    const modeler::Mesh mesh = meshjson::ReadMeshFile(Path("opened.json"));
    std::vector<modeler::Polygon> ostrods;
    std::size_t faces = 0;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        if (polygon.type == kBone) ostrods.push_back(polygon);
        else ++faces;
    }
    EXPECT_EQ(faces, file.faces);
    const auto children = ChildrenOf(file.joints);
    std::size_t next = 0;
    for (std::size_t j = 0; j < file.joints.size(); ++j) {
        const FileJoint& joint = file.joints[j];
        for (std::size_t c = 0; c < std::max<std::size_t>(1, children[j].size()); ++c) {
            ASSERT_LT(next, ostrods.size()) << "no Ostrod for " << joint.name;
            const modeler::Polygon& ostrod = ostrods[next++];
            EXPECT_EQ(ostrod.tags.at(kBone), joint.name);
            EXPECT_EQ(ostrod.tags.contains(TagMake("BNWT")), c == 0 && joint.weighted) << joint.name;
            const Vec3 start = mesh.FindPoint(ostrod.points.at(0))->position;
            const Vec3 tip = mesh.FindPoint(ostrod.points.at(1))->position;
            if (joint.place) {
                EXPECT_TRUE(Near(start, *joint.place))
                    << joint.name << " starts at " << Text(start) << ", not " << Text(*joint.place);
            }
            if (file.box) {
                EXPECT_TRUE(file.box->Holds(start, 0.05))
                    << joint.name << " starts at " << Text(start) << ", outside the faces' box grown by 5 %";
            }
            const std::optional<Vec3> to = children[j].empty() ? joint.end : file.joints[children[j][c]].place;
            if (to) {
                EXPECT_TRUE(Near(tip, *to)) << joint.name << " ends at " << Text(tip) << ", not " << Text(*to);
            }
        }
    }
    EXPECT_EQ(next, ostrods.size());
}

// The mesh as it was opened, its polygons labelled by their names, for the model of drops.
plugin_test::Model ModelOf(const modeler::Mesh& mesh) {
    const plugin_test::Flat flat = plugin_test::FlatOf(mesh);
    plugin_test::Model model;
    model.points = flat.points;
    for (std::size_t i = 0; i < flat.polygons.size(); ++i) {
        const modeler::Polygon& polygon = mesh.Polygons()[i];
        const auto name = polygon.tags.find(kBone);
        model.polygons.push_back(
            plugin_test::PolygonRow{name == polygon.tags.end() ? "" : name->second, polygon.type, flat.polygons[i]});
    }
    model.Rebuild();
    return model;
}

int IndexOf(const plugin_test::Model& model, const std::string& name) {
    for (std::size_t i = 0; i < model.polygons.size(); ++i)
        if (model.polygons[i].type == kBone && model.polygons[i].label == name) return int(i);
    ADD_FAILURE() << "no Ostrod named " << name;
    return -1;
}

class PackageRigDrops : public PackageRigs {};

TEST_P(PackageRigDrops, LeaveTheMeshTheModelOfDropsSays) {
    const Rig& rig = GetParam();
    ASSERT_EQ(Host("close\n", "opened.json").status, 0);
    plugin_test::Model model = ModelOf(meshjson::ReadMeshFile(Path("opened.json")));
    std::string script = "drag " + std::string("\"") + rig.hand + "\" onto \"" + rig.head + "\"\n";
    EXPECT_TRUE(model.Drop(IndexOf(model, rig.hand), IndexOf(model, rig.head), 0));
    if (rig.leg != nullptr) {
        script += "drag \"" + std::string(rig.leg) + "\" top\n";
        EXPECT_TRUE(model.Drop(IndexOf(model, rig.leg), -1, 0));
    }
    const Outcome run = Host(script + "close\n", "dropped.json");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(plugin_test::FlatOf(meshjson::ReadMeshFile(Path("dropped.json"))), model.ToFlat());
}

std::string RigName(const ::testing::TestParamInfo<Rig>& rig) {
    std::string name = fs::path(rig.param.file).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

std::vector<Rig> RigsWithDrops() {
    std::vector<Rig> rigs;
    for (const Rig& rig : kRigs)
        if (rig.hand != nullptr) rigs.push_back(rig);
    return rigs;
}

INSTANTIATE_TEST_SUITE_P(Import, PackageRigs, ::testing::ValuesIn(kRigs), RigName);
INSTANTIATE_TEST_SUITE_P(Import, PackageRigDrops, ::testing::ValuesIn(RigsWithDrops()), RigName);

}  // namespace
}  // namespace import_test
