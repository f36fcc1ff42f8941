// The rigs of Debian's assimp-testmodels package, opened by the host program as a user opens
// them. For each: the rows are the file's joint tree, read here on its own (from the file's text
// for BVH, from assimp's node tree for the other formats); the joints are as many and named as in
// the file; every Ostrod runs between the world positions of its joints; the faces are all there;
// and a drop (a hand onto the head, a leg detached) leaves the mesh that the plain model of drops
// says.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "platform/importer/assimp_import.h"
#include "platform/modeler/mesh_file.h"
#include "tests/import/import_fixture.h"
#include "tests/plugin/drop_model.h"
#include "tests/support/process.h"

namespace import_test {
namespace {

namespace fs = std::filesystem;
using test_support::Outcome;

constexpr TagType kBone = TagMake("BONE");

// A joint as the test reads it from the file.
struct FileJoint {
    std::string name;
    int parent;  // index; -1 for a root joint
    Vec3 world;
    bool weighted;
};

// ---- the joint tree of a BVH file, from its text ----------------------------------------------
// Each ROOT, JOINT and End Site opens a joint at its parent's position plus its OFFSET. The
// importer names an end site after its joint: "EndSite_" and the joint's name.
std::vector<FileJoint> BvhJoints(const std::string& path) {
    std::ifstream in(path);
    std::vector<FileJoint> joints;
    std::vector<int> open;
    std::string word, pending;
    while (in >> word && word != "MOTION") {
        if (word == "ROOT" || word == "JOINT") {
            in >> pending;
        } else if (word == "End") {
            in >> word;  // "Site"
            pending = "EndSite_" + joints[std::size_t(open.back())].name;
        } else if (word == "{") {
            const int parent = open.empty() ? -1 : open.back();
            const Vec3 at = parent < 0 ? Vec3{} : joints[std::size_t(parent)].world;
            joints.push_back(FileJoint{pending, parent, at, false});
            open.push_back(int(joints.size()) - 1);
        } else if (word == "OFFSET") {
            double x, y, z;
            in >> x >> y >> z;
            Vec3& world = joints[std::size_t(open.back())].world;
            world = Vec3{world.x + x, world.y + y, world.z + z};
        } else if (word == "CHANNELS") {
            int count = 0;
            in >> count;
            for (int i = 0; i < count; ++i) in >> word;
        } else if (word == "}") {
            open.pop_back();
        }
    }
    return joints;
}

// ---- the joint tree of any other file, from assimp's node tree --------------------------------
// Named nodes: those some mesh's bones name or, when no mesh has bones, the animated nodes and
// the nodes without children or meshes under them that are not animated. A node is a joint when
// it is named, or when it lies below the root with a named node under it.
class NodeTreeJoints {
public:
    explicit NodeTreeJoints(const aiScene& scene) : scene_(scene) {
        const aiNode* root = scene.mRootNode;
        for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
            for (unsigned b = 0; b < scene.mMeshes[m]->mNumBones; ++b) {
                const aiBone* bone = scene.mMeshes[m]->mBones[b];
                if (const aiNode* node = root->FindNode(bone->mName)) {
                    named_[node] = true;
                    if (bone->mNumWeights > 0) weighted_[node] = true;
                }
                anyBones_ = true;
            }
        }
        if (!anyBones_) NameAnimated();
        Collect(root, -1, aiMatrix4x4());
    }
    const std::vector<FileJoint>& Joints() const { return joints_; }

private:
    void NameAnimated() {
        std::map<const aiNode*, bool> animated;
        for (unsigned a = 0; a < scene_.mNumAnimations; ++a)
            for (unsigned c = 0; c < scene_.mAnimations[a]->mNumChannels; ++c)
                if (const aiNode* node = scene_.mRootNode->FindNode(scene_.mAnimations[a]->mChannels[c]->mNodeName))
                    animated[node] = true;
        for (const auto& [node, yes] : animated) {
            named_[node] = true;
            for (unsigned i = 0; i < node->mNumChildren; ++i) {
                const aiNode* child = node->mChildren[i];
                if (!animated.count(child) && child->mNumChildren == 0 && child->mNumMeshes == 0) named_[child] = true;
            }
        }
    }
    bool NamedBelow(const aiNode* node) const {
        if (named_.count(node)) return true;
        for (unsigned i = 0; i < node->mNumChildren; ++i)
            if (NamedBelow(node->mChildren[i])) return true;
        return false;
    }
    void Collect(const aiNode* node, int parent, aiMatrix4x4 world) {
        world = world * node->mTransformation;
        const bool joint = named_.count(node) || (node != scene_.mRootNode && NamedBelow(node));
        if (joint) {
            joints_.push_back(
                FileJoint{node->mName.C_Str(), parent, Vec3{world.a4, world.b4, world.c4}, weighted_.count(node) > 0});
            parent = int(joints_.size()) - 1;
        }
        for (unsigned i = 0; i < node->mNumChildren; ++i) Collect(node->mChildren[i], joint ? parent : -1, world);
    }

    const aiScene& scene_;
    bool anyBones_ = false;
    std::map<const aiNode*, bool> named_, weighted_;
    std::vector<FileJoint> joints_;
};

// Faces, lines and points of every mesh, once per node that shows it.
std::size_t FaceCount(const aiNode* node, const aiScene& scene) {
    std::size_t count = 0;
    for (unsigned m = 0; m < node->mNumMeshes; ++m) count += scene.mMeshes[node->mMeshes[m]]->mNumFaces;
    for (unsigned i = 0; i < node->mNumChildren; ++i) count += FaceCount(node->mChildren[i], scene);
    return count;
}

enum class Source { BvhText, NodeTree };

struct FileReading {
    std::vector<FileJoint> joints;
    std::size_t faces = 0;
};

FileReading ReadFile(const std::string& path, Source source) {
    if (source == Source::BvhText) return FileReading{BvhJoints(path), 0};
    Assimp::Importer assimp;
    importer::ConfigureImporter(assimp);
    const aiScene* scene = assimp.ReadFile(path, importer::kReadFlags);
    if (scene == nullptr) {
        ADD_FAILURE() << path << ": " << assimp.GetErrorString();
        return {};
    }
    return FileReading{NodeTreeJoints(*scene).Joints(), FaceCount(scene->mRootNode, *scene)};
}

// The rows the window shows for those joints: every joint below another, depth first.
std::string RowsOf(const std::vector<FileJoint>& joints) {
    std::vector<int> depth(joints.size(), 0);
    std::string rows;
    for (std::size_t j = 0; j < joints.size(); ++j) {
        const int parent = joints[j].parent;
        if (parent < 0) continue;
        depth[j] = depth[std::size_t(parent)] + 1;
        rows += std::to_string(depth[j] - 1) + "\t1\t" + joints[j].name + "\t" +
                (joints[j].weighted ? joints[j].name : "--") + "\n";
    }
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

constexpr const char* kNoOstrods = "1 joint(s) found, none with a parent joint: no Ostrods";

const Rig kRigs[] = {
    {"BVH/01_01.bvh", Source::BvhText, 38, "", "LeftHand", "Head", "LeftUpLeg"},
    {"BVH/Boxing_Toes.bvh", Source::BvhText, 26, "", "LeftWrist", "Head", "LeftKnee"},
    {"FBX/animation_with_skeleton.fbx", Source::NodeTree, 15, "", "Bone.013", "Bone.006", "Bone.003"},
    {"FBX/huesitos.fbx", Source::NodeTree, 10, "", "Bone.008", "Bone.006", "Bone.003"},
    {"FBX/spider.fbx", Source::NodeTree, 0, "no joints found", nullptr, nullptr, nullptr},
    {"glTF2/simple_skin/simple_skin.gltf", Source::NodeTree, 2, "", nullptr, nullptr, nullptr},
    {"SMD/WusonSMD.smd", Source::NodeTree, 1, kNoOstrods, nullptr, nullptr, nullptr},
    {"X/anim_test.x", Source::NodeTree, 2, "", nullptr, nullptr, nullptr},
    {"X/BCN_Epileptic.X", Source::NodeTree, 54, "", "B_Hand_Left", "B_Neck", "B_Hip_Left"},
    {"X/Testwuson.X", Source::NodeTree, 38, "", "ForeLeg_L_05", "Neck", "HindLeg_R_01"},
    {"MD5/SimpleCube.md5mesh", Source::NodeTree, 4, "", "joint1", "origin", nullptr},
    {"MS3D/Wuson.ms3d", Source::NodeTree, 0, "no joints found", nullptr, nullptr, nullptr},
    {"Collada/box_nested_animation.dae", Source::NodeTree, 2, "", nullptr, nullptr, nullptr},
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

TEST_P(PackageRigs, OpenWithTheFilesJointTreeAtItsWorldPositions) {
    const Rig& rig = GetParam();
    const FileReading file = ReadFile(model_, rig.source);
    EXPECT_EQ(file.joints.size(), rig.joints);
    const Outcome run = Host("rows\nclose\n", "opened.json");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, RowsOf(file.joints));
    // The import's notice first; the window's own note on a mesh without Ostrods may follow it.
    const std::string notice = *rig.notice ? model_ + ": " + rig.notice + "\n" : "";
    EXPECT_EQ(run.err.substr(0, notice.empty() ? run.err.size() : notice.size()), notice);

    const modeler::Mesh mesh = modeler::ReadMeshFile(Path("opened.json"));
    std::vector<modeler::Polygon> ostrods;
    std::size_t faces = 0;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        if (polygon.type == kBone) ostrods.push_back(polygon);
        else ++faces;
    }
    EXPECT_EQ(faces, file.faces);
    std::size_t next = 0;
    for (const FileJoint& joint : file.joints) {
        if (joint.parent < 0) continue;
        ASSERT_LT(next, ostrods.size()) << "no Ostrod for " << joint.name;
        const modeler::Polygon& ostrod = ostrods[next++];
        EXPECT_EQ(ostrod.tags.at(kBone), joint.name);
        const Vec3 start = mesh.FindPoint(ostrod.points.at(0))->position;
        const Vec3 tip = mesh.FindPoint(ostrod.points.at(1))->position;
        const Vec3 from = file.joints[std::size_t(joint.parent)].world;
        EXPECT_TRUE(Near(start, from)) << joint.name << " starts at " << Text(start) << ", not " << Text(from);
        EXPECT_TRUE(Near(tip, joint.world)) << joint.name << " ends at " << Text(tip) << ", not " << Text(joint.world);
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
    plugin_test::Model model = ModelOf(modeler::ReadMeshFile(Path("opened.json")));
    std::string script = "drag " + std::string("\"") + rig.hand + "\" onto \"" + rig.head + "\"\n";
    EXPECT_TRUE(model.Drop(IndexOf(model, rig.hand), IndexOf(model, rig.head), 0));
    if (rig.leg != nullptr) {
        script += "drag \"" + std::string(rig.leg) + "\" top\n";
        EXPECT_TRUE(model.Drop(IndexOf(model, rig.leg), -1, 0));
    }
    const Outcome run = Host(script + "close\n", "dropped.json");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(plugin_test::FlatOf(modeler::ReadMeshFile(Path("dropped.json"))), model.ToFlat());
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
