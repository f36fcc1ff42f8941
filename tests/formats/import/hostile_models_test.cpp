// Models made to do harm, or that happen to: the host program reads nothing outside a model's
// folder (a buffer named up out of it, by an absolute name, a file URI or a link; materials outside
// it), never waits on a pipe a model names, writes no output over the model or a file the import
// read, keeps joints of one name apart and finds joints whose names assimp cannot hold, takes
// mesh JSON after a byte-order mark and says when a model may be mesh JSON; and the import's child
// is gone within a second of the program being killed by any signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/formats/import/import_fixture.h"
#include "tests/support/process.h"
#include "tests/support/slurp.h"

namespace import_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Outcome;

std::string Base64(const std::string& bytes) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    unsigned bits = 0;
    int count = 0;
    for (const unsigned char byte : bytes) {
        bits = (bits << 8) | byte;
        for (count += 8; count >= 6; count -= 6) text += digits[(bits >> (count - 6)) & 63];
    }
    if (count > 0) text += digits[(bits << (6 - count)) & 63];
    while (text.size() % 4 != 0) text += '=';
    return text;
}

template <typename T>
void Append(std::string& bytes, std::initializer_list<T> values) {
    for (const T value : values) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

const std::string kTriangle = [] {
    std::string bytes;
    Append<float>(bytes, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    return bytes;
}();

nlohmann::json View(std::size_t offset, std::size_t length) {
    return {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
}

// A glTF of one triangle whose buffer is the file that URI names.
std::string TriangleGltf(const std::string& uri) {
    const nlohmann::json gltf = {{"asset", {{"version", "2.0"}}},
                                 {"scene", 0},
                                 {"scenes", {{{"nodes", {0}}}}},
                                 {"nodes", {{{"mesh", 0}}}},
                                 {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}}}}}}},
                                 {"accessors",
                                  {{{"bufferView", 0},
                                    {"componentType", 5126},
                                    {"count", 3},
                                    {"type", "VEC3"},
                                    {"max", {1, 1, 0}},
                                    {"min", {0, 0, 0}}}}},
                                 {"bufferViews", {View(0, kTriangle.size())}},
                                 {"buffers", {{{"byteLength", kTriangle.size()}, {"uri", uri}}}}};
    return gltf.dump();
}

struct GltfJoint {
    std::string name;
    int parent;  // index among the joints; -1: a root of the scene
    float x, y;  // its place relative to its parent, and where it is bound
    bool weights;
};

// A glTF of one triangle skinned to the joints, each bound where the file places it; a joint with
// weights takes all three vertices' first weight.
std::string SkinnedGltf(const std::vector<GltfJoint>& joints) {
    std::string buffer = kTriangle;
    const std::size_t ids = buffer.size();
    const unsigned char weighted = std::uint8_t(
        std::find_if(joints.begin(), joints.end(), [](const GltfJoint& j) { return j.weights; }) - joints.begin());
    for (int v = 0; v < 3; ++v) Append<std::uint8_t>(buffer, {weighted, 0, 0, 0});
    const std::size_t weights = buffer.size();
    for (int v = 0; v < 3; ++v) Append<float>(buffer, {1, 0, 0, 0});
    const std::size_t binds = buffer.size();
    nlohmann::json nodes = {{{"mesh", 0}, {"skin", 0}}};
    nlohmann::json roots = {0};
    std::vector<std::pair<float, float>> world;
    for (std::size_t j = 0; j < joints.size(); ++j) {
        const GltfJoint& joint = joints[j];
        const auto [px, py] = joint.parent < 0 ? std::pair{0.0f, 0.0f} : world[std::size_t(joint.parent)];
        world.emplace_back(px + joint.x, py + joint.y);
        Append<float>(buffer, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -world.back().first, -world.back().second, 0, 1});
        nodes.push_back({{"name", joint.name}, {"translation", {joint.x, joint.y, 0}}});
        if (joint.parent < 0) roots.push_back(j + 1);
        else nodes[std::size_t(joint.parent) + 1]["children"].push_back(j + 1);
    }
    nlohmann::json all;
    for (std::size_t j = 0; j < joints.size(); ++j) all.push_back(j + 1);
    const nlohmann::json gltf = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", roots}}}},
        {"nodes", nodes},
        {"skins", {{{"joints", all}, {"inverseBindMatrices", 3}}}},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"JOINTS_0", 1}, {"WEIGHTS_0", 2}}}}}}}}},
        {"accessors",
         {{{"bufferView", 0},
           {"componentType", 5126},
           {"count", 3},
           {"type", "VEC3"},
           {"max", {1, 1, 0}},
           {"min", {0, 0, 0}}},
          {{"bufferView", 1}, {"componentType", 5121}, {"count", 3}, {"type", "VEC4"}},
          {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}},
          {{"bufferView", 3}, {"componentType", 5126}, {"count", joints.size()}, {"type", "MAT4"}}}},
        {"bufferViews",
         {View(0, ids), View(ids, weights - ids), View(weights, binds - weights), View(binds, buffer.size() - binds)}},
        {"buffers",
         {{{"byteLength", buffer.size()}, {"uri", "data:application/octet-stream;base64," + Base64(buffer)}}}}};
    return gltf.dump();
}

constexpr const char* kMeshJson = R"({"points": [[0, 0, 0], [0, 1, 0]], "polygons": [
  {"type": "BONE", "points": [0, 1], "tags": {"BONE": "Arm"}}]})";

// The models lie in the folder "m" of the test's own; the program runs in the test's folder, so
// that messages name files from there, and files outside "m" are outside the model's folder.
class Hostile : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        fs::create_directories(folder_ / "m");
        Write("m/tri.bin", kTriangle);
        Write("outside.bin", kTriangle);
        Write("rows.script", "rows\nclose\n");
    }
    Outcome Host(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{OSTROD_HOST};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return test_support::RunProgram({.argv = argv, .folder = folder_});
    }
    // Every file of the test's folder and its content.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            if (entry.is_regular_file() && !entry.is_symlink())
                files[fs::relative(entry.path(), folder_).string()] = test_support::Slurp(entry.path());
        return files;
    }
};

// Makes a case's files in the test's folder.
class Maker {
public:
    explicit Maker(fs::path folder) : folder_(std::move(folder)) {}
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    void Make(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    void Link(const std::string& name, const std::string& target) const { fs::create_symlink(target, folder_ / name); }
    void Folder(const std::string& name) const { fs::create_directories(folder_ / name); }
    void Pipe(const std::string& name) const { ASSERT_EQ(mkfifo(Path(name).c_str(), 0600), 0); }

private:
    fs::path folder_;
};

struct HostileCase {
    const char* name;
    std::function<void(const Maker& files)> make;  // the model and what it names, in the folder "m"
    std::vector<std::string> arguments;            // the model first
    int status;
    std::string err;  // "{folder}" stands for the test's folder
    std::string out = "";
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileCases : public Hostile, public ::testing::WithParamInterface<HostileCase> {};

constexpr const char* kNoBones = "no polygon has the type \"BONE\": the tree has no Ostrods to show\n";
constexpr const char* kOutside = "(outside the model's folder)";

// With status 2 nothing is written and nothing changed; with 0, only what the case names is new.
TEST_P(HostileCases, ReadNothingOutsideTheModelsFolderAndWriteNothingOverWhatItRead) {
    const HostileCase& c = GetParam();
    c.make(Maker(folder_));
    const auto before = Files();
    const Outcome run = Host(c.arguments);
    std::string err = c.err;
    for (std::size_t at; (at = err.find("{folder}")) != std::string::npos;) err.replace(at, 8, folder_.string());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, c.out);
    if (c.status != 0) {
        EXPECT_EQ(Files(), before);
    }
}

const std::string kUp = "../../../../../../../../../../etc/passwd";

INSTANTIATE_TEST_SUITE_P(
    HostileModels, HostileCases,
    ::testing::Values(
        HostileCase{"a buffer named up out of the folder",
                    [](const Maker& files) { files.Make("m/up.gltf", TriangleGltf(kUp)); },
                    {"m/up.gltf", "--out", "out.json"},
                    2,
                    "m/up.gltf: assimp cannot read it: GLTF: could not open referenced file \"" + kUp +
                        "\"; not read: \"m/" + kUp + "\" " + kOutside + "\n"},
        HostileCase{"a buffer by an absolute name",
                    [](const Maker& files) { files.Make("m/absolute.gltf", TriangleGltf(files.Path("outside.bin"))); },
                    {"m/absolute.gltf"},
                    2,
                    "m/absolute.gltf: assimp cannot read it: GLTF: could not open referenced file \"{folder}/"
                    "outside.bin\"\n"},
        HostileCase{
            "a buffer by a file URI",
            [](const Maker& files) { files.Make("m/uri.gltf", TriangleGltf("file://" + files.Path("outside.bin"))); },
            {"m/uri.gltf"},
            2,
            "m/uri.gltf: assimp cannot read it: GLTF: could not open referenced file \"file://{folder}/"
            "outside.bin\"\n"},
        HostileCase{"a buffer named by a URI with a space escaped, which is read as the file it names",
                    [](const Maker& files) {
                        files.Make("m/my tri.bin", kTriangle);
                        files.Make("m/escaped.gltf", TriangleGltf("my%20tri.bin"));
                    },
                    {"m/escaped.gltf", "--script", "rows.script"},
                    0,
                    std::string("m/escaped.gltf: no joints found\nm/escaped.gltf: ") + kNoBones,
                    "\n"},
        HostileCase{"a buffer named up out of the folder with its dots escaped",
                    [](const Maker& files) { files.Make("m/dots.gltf", TriangleGltf("%2E%2E/outside.bin")); },
                    {"m/dots.gltf"},
                    2,
                    "m/dots.gltf: assimp cannot read it: GLTF: could not open referenced file \"%2E%2E/outside.bin\"; "
                    "not read: \"m/../outside.bin\" " +
                        std::string(kOutside) + "\n"},
        HostileCase{"a buffer through a link leading out",
                    [](const Maker& files) {
                        files.Link("m/link.bin", "../outside.bin");
                        files.Make("m/link.gltf", TriangleGltf("link.bin"));
                    },
                    {"m/link.gltf"},
                    2,
                    "m/link.gltf: assimp cannot read it: GLTF: could not open referenced file \"link.bin\"; not "
                    "read: \"m/link.bin\" " +
                        std::string(kOutside) + "\n"},
        HostileCase{"a buffer that is a hard link of a file outside, which counts as inside and is read",
                    [](const Maker& files) {
                        fs::create_hard_link(files.Path("outside.bin"), files.Path("m/hard.bin"));
                        files.Make("m/hard.gltf", TriangleGltf("hard.bin"));
                    },
                    {"m/hard.gltf", "--script", "rows.script"},
                    0,
                    std::string("m/hard.gltf: no joints found\nm/hard.gltf: ") + kNoBones,
                    "\n"},
        HostileCase{"a buffer through a link within the folder, which is read",
                    [](const Maker& files) {
                        files.Folder("m/sub");
                        files.Link("m/sub/link.bin", "../tri.bin");
                        files.Make("m/inside.gltf", TriangleGltf("sub/link.bin"));
                    },
                    {"m/inside.gltf", "--script", "rows.script"},
                    0,
                    std::string("m/inside.gltf: no joints found\nm/inside.gltf: ") + kNoBones,
                    "\n"},
        HostileCase{"materials outside the folder and a pipe, which are let go",
                    [](const Maker& files) {
                        files.Make("materials.mtl", "newmtl skin\n");
                        files.Pipe("m/pipe.mtl");
                        files.Make("m/tri.obj",
                                   "mtllib ../materials.mtl\nmtllib pipe.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                   "f 1 2 3\n");
                    },
                    {"m/tri.obj", "--script", "rows.script"},
                    0,
                    std::string("m/tri.obj: a file it names was not read: \"m/../materials.mtl\" ") + kOutside +
                        "\nm/tri.obj: a file it names was not read: \"m/pipe.mtl\" (not a regular file)\n"
                        "m/tri.obj: no joints found\nm/tri.obj: " +
                        kNoBones,
                    "\n"},
        HostileCase{"--out naming the model",
                    [](const Maker& files) { files.Make("m/rig.gltf", TriangleGltf("tri.bin")); },
                    {"m/rig.gltf", "--out", "m/rig.gltf"},
                    2,
                    "m/rig.gltf: --out names the same file as MESH (m/rig.gltf): refused, so that neither is "
                    "overwritten\n"},
        HostileCase{"--out naming the model's buffer",
                    [](const Maker& files) { files.Make("m/rig.gltf", TriangleGltf("tri.bin")); },
                    {"m/rig.gltf", "--out", "m/tri.bin"},
                    2,
                    "m/rig.gltf: no joints found\nm/tri.bin: --out names the same file as a file the import read "
                    "({folder}/m/tri.bin): refused, so that neither is overwritten\n"},
        HostileCase{"--svg naming the model's materials",
                    [](const Maker& files) {
                        files.Make("m/tri.mtl", "newmtl skin\n");
                        files.Make("m/tri.obj", "mtllib tri.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
                    },
                    {"m/tri.obj", "--svg", "m/tri.mtl"},
                    2,
                    "m/tri.obj: no joints found\nm/tri.mtl: --svg names the same file as a file the import read "
                    "({folder}/m/tri.mtl): refused, so that neither is overwritten\n"},
        HostileCase{"--log naming the buffer through a link",
                    [](const Maker& files) {
                        files.Make("m/rig.gltf", TriangleGltf("tri.bin"));
                        files.Link("log", "m/tri.bin");
                    },
                    {"m/rig.gltf", "--log", "log"},
                    2,
                    "m/rig.gltf: no joints found\nlog: --log names the same file as a file the import read "
                    "({folder}/m/tri.bin): refused, so that neither is overwritten\n"},
        HostileCase{"one set of names for two skeletons",
                    [](const Maker& files) {
                        files.Make("m/two.gltf", SkinnedGltf({{"Hips", -1, -5, 0, true},
                                                              {"Spine", 0, 0, 1, false},
                                                              {"Hips", -1, 5, 0, false},
                                                              {"Spine", 2, 0, 1, false}}));
                    },
                    {"m/two.gltf", "--script", "rows.script"},
                    0,
                    "m/two.gltf: joint names used more than once (the joints are kept apart, and their weight "
                    "maps named apart: \"NAME.001\" and on): \"Hips\", \"Spine\"\n",
                    "0\t1\tHips\tHips\n1\t1\tSpine\t--\n0\t1\tHips\t--\n1\t1\tSpine\t--\n\n"},
        HostileCase{"names of 1,024 characters",
                    [](const Maker& files) {
                        files.Make("m/long.gltf", SkinnedGltf({{std::string(1024, 'a'), -1, 0, 0, true},
                                                               {std::string(1024, 'b'), 0, 0, 1, false}}));
                    },
                    {"m/long.gltf", "--script", "rows.script"},
                    0,
                    "",
                    "0\t1\t" + std::string(99, 'a') + "\t" + std::string(99, 'a') + "\n1\t1\t" + std::string(99, 'b') +
                        "\t--\n\n"},
        HostileCase{"mesh JSON after a byte-order mark and without an extension",
                    [](const Maker& files) { files.Make("m/mesh", std::string("\xEF\xBB\xBF") + kMeshJson); },
                    {"m/mesh", "--script", "rows.script"},
                    0,
                    "",
                    "0\t1\tArm\t--\n\n"},
        HostileCase{"mesh JSON named as a model",
                    [](const Maker& files) { files.Make("m/mesh.obj", kMeshJson); },
                    {"m/mesh.obj", "--script", "rows.script"},
                    0,
                    std::string("m/mesh.obj: no joints found\nm/mesh.obj: it begins with \"{\": it may be mesh JSON "
                                "under another extension (named .json, it is read as one)\nm/mesh.obj: ") +
                        kNoBones,
                    "\n"}),
    NamedCase());

// ---- the program killed while the import runs -------------------------------------------------

// The processes whose parent is that one, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = test_support::Slurp(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            children.push_back(pid_t(std::stoi(name)));
    }
    return children;
}

// A model whose folder's real path is longer than the system names a path (PATH_MAX, 4,096 bytes),
// opened from that folder by its short name: its folder is its own, and its buffer in it is read.
TEST_F(Hostile, AModelInAFolderDeeperThanAPathCanNameIsReadWithItsBuffer) {
    constexpr int kSteps = 24;
    const std::string step(200, 'd');
    std::string down, up;
    for (int i = 0; i < kSteps; ++i) {
        down += "mkdir " + step + " && cd " + step + " && ";
        up += "../";
    }
    Write("deep.gltf", TriangleGltf("tri.bin"));
    const Outcome run =
        test_support::RunProgram({.argv = {"bash", "-c",
                                           down + "cp " + up + "deep.gltf " + up +
                                               "m/tri.bin . && exec \"$0\" deep.gltf --script " + up + "rows.script",
                                           OSTROD_HOST},
                                  .folder = folder_});
    // Removed a folder at a time: no one name reaches the bottom.
    test_support::RunProgram({.argv = {"rm", "-rf", step}, .folder = folder_});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, std::string("deep.gltf: no joints found\ndeep.gltf: ") + kNoBones);
    EXPECT_EQ(run.out, "\n");
}

class KilledWhileImporting : public Hostile, public ::testing::WithParamInterface<int> {
protected:
    // The test takes in what the killed program leaves, so that it can reap the import's child.
    void SetUp() override {
        Hostile::SetUp();
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {}
        Hostile::TearDown();
    }
};

// Whether the process ends within the limit, waited for as the system tells of its end; it is not
// reaped here.
bool EndsWithin(pid_t process, std::chrono::seconds limit) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, process, 0));
    if (fd < 0) return errno == ESRCH;  // gone already
    pollfd ended{fd, POLLIN, 0};
    const int ready = poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
    close(fd);
    return ready == 1;
}

// The program's one child, looked for each time the model is opened (the program opens it, then
// its import's child does), until it has one; none when the program ends first or, a minute on, has
// still started no import.
std::vector<pid_t> ImportOf(pid_t host, int modelOpened) {
    const int hostFd = static_cast<int>(syscall(SYS_pidfd_open, host, 0));
    if (hostFd < 0) return {};
    std::vector<pid_t> children;
    pollfd events[2] = {{modelOpened, POLLIN, 0}, {hostFd, POLLIN, 0}};
    while (children.empty() && poll(events, 2, 60'000) > 0 && !(events[1].revents & POLLIN)) {
        char buffer[4096];
        while (read(modelOpened, buffer, sizeof buffer) > 0) {}
        children = ChildrenOf(host);
    }
    close(hostFd);
    return children;
}

// The import goes round for ever on the model, so that it is running when the program is killed;
// the child goes with the program, however long the system takes to end it (a minute only catches
// one that never goes).
TEST_P(KilledWhileImporting, TheImportsChildGoesWithTheProgram) {
    const std::string model = Write("m/loop.ply", std::string(kLoopingPly));
    const int modelOpened = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(modelOpened, 0);
    ASSERT_GE(inotify_add_watch(modelOpened, model.c_str(), IN_OPEN), 0);
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(OSTROD_HOST, OSTROD_HOST, model.c_str(), "--script", Path("rows.script").c_str(), nullptr);
        _exit(127);
    }
    const std::vector<pid_t> children = ImportOf(host, modelOpened);
    close(modelOpened);
    if (children.size() != 1) {
        kill(host, SIGKILL);
        waitpid(host, nullptr, 0);
    }
    ASSERT_EQ(children.size(), 1u) << "the program started no import";
    const pid_t child = children[0];
    ASSERT_EQ(kill(host, GetParam()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(host, &status, 0), host);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
    const bool ended = EndsWithin(child, 60s);
    EXPECT_TRUE(ended) << "the import's child " << child << " still runs a minute after the program died";
    if (!ended) kill(child, SIGKILL);
    waitpid(child, nullptr, 0);  // this test took the program's leftovers in: the child is its own
}

INSTANTIATE_TEST_SUITE_P(HostileModels, KilledWhileImporting, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& signal) {
                             return std::string(sigabbrev_np(signal.param));
                         });

}  // namespace
}  // namespace import_test
