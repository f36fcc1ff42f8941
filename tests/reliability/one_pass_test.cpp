// The one-scan build and the two-scan free-point pass against the nested scans they replace, on
// seeded random meshes: chains, branches, rings of every length, self-loops, shared starts and
// tips, Ostrods of 0, 1, 2 and more points, polygons of other types, each mesh in several scan
// orders, with nodes that cannot be made and index memory that cannot be had. The whole hierarchy
// (every list in order, and which Ostrods are hidden) and the points removed, in order, must be
// the same. A failing seed is printed; OSTROD_SEED=N reruns that one seed alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugin/hierarchy/free_points.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/reliability/choices.h"
#include "tests/reliability/session.h"

namespace reliability {
namespace {

using plugin_test::BareTree;
using plugin_test::HostRun;
using plugin_test::Poly;

constexpr TagType kBone = TagMake("BONE");
constexpr TagType kFace = TagMake("FACE");
constexpr std::uint64_t kSampledSeeds = 300;
constexpr std::uint64_t kFullSeeds = 5000;
constexpr int kOrdersPerMesh = 3;
constexpr int kMostFailures = 4;

// ---- the meshes -----------------------------------------------------------------------------------

// Points by index, polygons naming them; the scan orders are chosen apart.
struct Shape {
    int points = 0;
    std::vector<Poly> polygons;
};

class ShapeMaker {
public:
    explicit ShapeMaker(Choices& choices) : c_(choices) {}

    Shape Make() {
        // One mesh in ten is large: enough Ostrods and points that the indexes grow past their
        // first blocks.
        const bool large = c_.OneIn(10);
        const int pieces = large ? 60 + static_cast<int>(c_.Below(60)) : 1 + static_cast<int>(c_.Below(8));
        for (int i = 0; i < pieces; ++i) Piece();
        if (large) Strip(520 + static_cast<int>(c_.Below(300)));
        for (std::uint32_t stray = c_.Below(3); stray > 0; --stray) Fresh();  // points no polygon uses
        return shape_;
    }

private:
    int Fresh() { return shape_.points++; }
    int Any() {
        return shape_.points == 0 ? Fresh() : static_cast<int>(c_.Below(static_cast<std::uint32_t>(shape_.points)));
    }
    int Length() { return 1 + static_cast<int>(c_.Below(6)); }
    // A point where Ostrods already are, or a new one.
    int Joint() {
        if (joints_.empty() || c_.OneIn(4)) return Fresh();
        return joints_[c_.Below(static_cast<std::uint32_t>(joints_.size()))];
    }
    void Ostrod(std::vector<int> points) {
        for (int p : points) joints_.push_back(p);
        shape_.polygons.push_back(Poly{kBone, std::move(points)});
    }

    void Piece() {
        switch (c_.Below(7)) {
            case 0: {  // a chain
                int at = Joint();
                for (int n = Length(); n > 0; --n) {
                    int tip = Fresh();
                    Ostrod({at, tip});
                    at = tip;
                }
                break;
            }
            case 1: {  // a ring of any length (1: a self-loop), sometimes with an Ostrod hanging from it
                const int length = Length();
                const int first = shape_.points;
                for (int i = 0; i < length; ++i) Fresh();
                for (int i = 0; i < length; ++i) Ostrod({first + i, first + (i + 1) % length});
                if (c_.OneIn(2))
                    Ostrod({first + static_cast<int>(c_.Below(static_cast<std::uint32_t>(length))), Fresh()});
                break;
            }
            case 2: {  // branches: several Ostrods from one point
                const int at = Joint();
                for (int n = 2 + static_cast<int>(c_.Below(3)); n > 0; --n) Ostrod({at, Fresh()});
                break;
            }
            case 3: {  // a shared tip, and an Ostrod from it
                const int tip = Joint();
                Ostrod({Fresh(), tip});
                Ostrod({Joint(), tip});
                if (c_.OneIn(2)) Ostrod({tip, Fresh()});
                break;
            }
            case 4: {  // 0, 1 or more than 2 points
                std::vector<int> points;
                const int count = static_cast<int>(c_.Below(6));
                for (int i = 0; i < count && count != 2; ++i) points.push_back(i < 2 ? Joint() : Any());
                Ostrod(points);
                break;
            }
            case 5: {  // another type, on points Ostrods use
                std::vector<int> points;
                for (int n = 1 + static_cast<int>(c_.Below(4)); n > 0; --n) points.push_back(Joint());
                shape_.polygons.push_back(Poly{kFace, points});
                break;
            }
            default: Ostrod({Joint(), Joint()}); break;  // any wiring: closes rings of any length
        }
    }

    // Triangles over new points, each sharing two with the one before, as a model's surface does.
    void Strip(int count) {
        const int first = shape_.points;
        for (int i = 0; i < count + 2; ++i) Fresh();
        for (int i = 0; i < count; ++i)
            shape_.polygons.push_back(Poly{kFace, {first + i, first + i + 1, first + i + 2}});
    }

    Choices& c_;
    Shape shape_;
    std::vector<int> joints_;
};

std::vector<int> AsMade(int count);

std::vector<int> Shuffled(int count, Choices& choices) {
    std::vector<int> order = AsMade(count);
    for (int i = count - 1; i > 0; --i)
        std::swap(order[static_cast<std::size_t>(i)], order[choices.Below(static_cast<std::uint32_t>(i + 1))]);
    return order;
}

// The shape with its polygons and points in those scan orders.
modeler::Mesh MeshInOrder(const Shape& shape, const std::vector<int>& polygonOrder,
                          const std::vector<int>& pointOrder) {
    modeler::Mesh mesh;
    std::vector<PointId> ids(static_cast<std::size_t>(shape.points));
    for (int p : pointOrder) ids[static_cast<std::size_t>(p)] = mesh.AddPoint(Vec3{double(p), 0, 0});
    for (int i : polygonOrder) {
        const Poly& polygon = shape.polygons[static_cast<std::size_t>(i)];
        std::vector<PointId> points;
        for (int p : polygon.points) points.push_back(ids[static_cast<std::size_t>(p)]);
        mesh.AddPolygon(polygon.type, points);
    }
    return mesh;
}

std::vector<int> AsMade(int count) {
    std::vector<int> order;
    for (int i = 0; i < count; ++i) order.push_back(i);
    return order;
}

// The mesh of a seed in each of its scan orders, the first one as made.
std::vector<modeler::Mesh> MeshesOfSeed(std::uint64_t seed) {
    SeededChoices choices(seed);
    const Shape shape = ShapeMaker(choices).Make();
    const int polygons = static_cast<int>(shape.polygons.size());
    std::vector<modeler::Mesh> meshes{MeshInOrder(shape, AsMade(polygons), AsMade(shape.points))};
    for (int n = 1; n < kOrdersPerMesh; ++n)
        meshes.push_back(MeshInOrder(shape, Shuffled(polygons, choices), Shuffled(shape.points, choices)));
    return meshes;
}

// Runs check on every seed's mesh in each of its scan orders, with choices of the seed's own for
// the failures, and reports the first problem it answers with its seed.
void ForEachSeedMesh(std::uint64_t salt, const std::function<std::string(const modeler::Mesh&, Choices&)>& check) {
    for (std::uint64_t seed : Seeds(kSampledSeeds, kFullSeeds)) {
        SeededChoices failures(seed ^ salt);
        for (const modeler::Mesh& mesh : MeshesOfSeed(seed)) {
            const std::string problem = check(mesh, failures);
            if (problem.empty()) continue;
            ADD_FAILURE() << "seed " << seed << " (rerun it alone with OSTROD_SEED=" << seed << "):\n" << problem;
            return;
        }
    }
}

// ---- the hierarchy, all of it ----------------------------------------------------------------------

OstrodNode* NodeOfEvery(ListNode* link) {
    return reinterpret_cast<OstrodNode*>(reinterpret_cast<char*>(link) - offsetof(OstrodNode, everyLink));
}

std::string Label(const OstrodNode* node, const std::map<PolygonId, int>& scanPlace) {
    return node == nullptr ? "-" : "P" + std::to_string(scanPlace.at(node->polygon));
}

std::string Members(NodeList* list, const std::map<PolygonId, int>& scanPlace) {
    std::string text;
    for (ListNode* link = list->head; link->succ != nullptr; link = link->succ)
        text += " " + Label(NodeOf(link), scanPlace);
    return text;
}

// The top level in order, then every node made, in the order made: its parent, its children in
// order, and whether the top level reaches it.
std::string Describe(OstrodHierarchy* tree, const std::map<PolygonId, int>& scanPlace) {
    std::set<const OstrodNode*> shown;
    std::vector<NodeList*> lists{&tree->roots};
    while (!lists.empty()) {
        NodeList* list = lists.back();
        lists.pop_back();
        for (ListNode* link = list->head; link->succ != nullptr; link = link->succ) {
            shown.insert(NodeOf(link));
            lists.push_back(&NodeOf(link)->children);
        }
    }
    std::string text = "top:" + Members(&tree->roots, scanPlace) + "\n";
    for (ListNode* link = tree->everyNode.head; link->succ != nullptr; link = link->succ) {
        OstrodNode* node = NodeOfEvery(link);
        text += Label(node, scanPlace) + " under " + Label(node->parent, scanPlace) + " [" +
                Members(&node->children, scanPlace) + " ] " + (shown.count(node) != 0 ? "shown" : "hidden") + "\n";
    }
    return text;
}

struct Built {
    std::string hierarchy;
    std::vector<int> missing;  // 1-based places among the Ostrods of those whose node was not made
    long failable = 0;
    int polygonScans = 0;
};

// One build on a fresh toolkit with the failures at those operations.
Built Build(const modeler::Mesh& mesh, int (*rebuild)(OstrodHierarchy*, MeshEdit*), const std::vector<long>& failAt,
            bool retry) {
    kx::Reset();
    HostRun host(mesh);
    std::map<PolygonId, int> scanPlace;
    std::vector<PolygonId> ostrods;
    for (const modeler::Polygon& polygon : mesh.Polygons()) {
        scanPlace[polygon.id] = static_cast<int>(scanPlace.size());
        if (polygon.type == kBone) ostrods.push_back(polygon.id);
    }
    Built built;
    {
        BareTree bare;
        kx::SetRetry(retry);
        kx::SetFailAtEach(failAt.data(), static_cast<int>(failAt.size()));
        MeshEdit* edit = host.Begin();
        rebuild(&bare.tree, edit);
        built.failable = kx::FailableCount();
        built.polygonScans = host.Count(modeler::HostOp::ScanPolygons);
        built.hierarchy = Describe(&bare.tree, scanPlace);
        std::set<PolygonId> made;
        for (ListNode* link = bare.tree.everyNode.head; link->succ != nullptr; link = link->succ)
            made.insert(NodeOfEvery(link)->polygon);
        for (std::size_t i = 0; i < ostrods.size(); ++i) {
            if (made.count(ostrods[i]) == 0) built.missing.push_back(static_cast<int>(i) + 1);
        }
        edit->endEdit(edit->state, 0, 0);
    }
    EXPECT_TRUE(kx::LiveBlocks().empty()) << "the build left toolkit memory behind";
    EXPECT_EQ(kx::OpenCheckpoints(), 0);
    kx::Reset();
    return built;
}

// A few failable operations of a build that makes count of them, or none.
std::vector<long> SomeOperations(long count, Choices& choices) {
    std::vector<long> chosen;
    for (std::uint32_t n = choices.Below(kMostFailures + 1); n > 0 && count > 0; --n)
        chosen.push_back(1 + static_cast<long>(choices.Below(static_cast<std::uint32_t>(count))));
    return chosen;
}

TEST(OnePassBuild, GivesTheNestedScansHierarchyOnRandomMeshes) {
    int byIndex = 0;
    int byScans = 0;
    ForEachSeedMesh(0xF00D, [&](const modeler::Mesh& mesh, Choices& failures) -> std::string {
        const Built clean = Build(mesh, TreeRebuild, {}, false);
        const Built reference = Build(mesh, TreeRebuildByScans, {}, false);
        if (clean.hierarchy != reference.hierarchy)
            return "clean:\n" + clean.hierarchy + "nested scans:\n" + reference.hierarchy;
        // Nodes that cannot be made, and index memory that cannot be had, given up or retried.
        for (bool retry : {false, true}) {
            const Built failed = Build(mesh, TreeRebuild, SomeOperations(clean.failable, failures), retry);
            (failed.polygonScans == 1 ? byIndex : byScans) += 1;
            if (retry && !failed.missing.empty()) return "a retried node is missing";
            const std::vector<long> sameNodes(failed.missing.begin(), failed.missing.end());
            const Built expected = Build(mesh, TreeRebuildByScans, sameNodes, false);
            if (failed.hierarchy != expected.hierarchy)
                return "with failures:\n" + failed.hierarchy + "nested scans:\n" + expected.hierarchy;
        }
        return "";
    });
    std::printf("one-pass build: %d failing builds kept the index, %d took the nested scans\n", byIndex, byScans);
    if (!OneSeedAsked()) {
        EXPECT_GT(byIndex, 0) << "no build with failures kept its index";
        EXPECT_GT(byScans, 0) << "no build lost its index to a failure";
    }
}

// ---- the points removed ----------------------------------------------------------------------------

struct Pruned {
    std::vector<std::string> removed;  // the removePoint calls' point ids, in order
    long failable = 0;
    int polygonScans = 0;
};

Pruned Prune(const modeler::Mesh& mesh, void (*pass)(MeshEdit*), long failAt, bool retry) {
    kx::Reset();
    HostRun host(mesh);
    kx::SetRetry(retry);
    kx::SetFailAt(failAt);
    MeshEdit* edit = host.Begin();
    pass(edit);
    Pruned pruned;
    pruned.failable = kx::FailableCount();
    pruned.polygonScans = host.Count(modeler::HostOp::ScanPolygons);
    edit->endEdit(edit->state, 0, 0);
    for (const std::string& line : host.log) {
        if (line.rfind("removePoint ", 0) == 0) pruned.removed.push_back(line.substr(line.find(' ', 12)));
    }
    EXPECT_TRUE(kx::LiveBlocks().empty()) << "the pass left toolkit memory behind";
    EXPECT_EQ(kx::OpenCheckpoints(), 0);
    kx::Reset();
    return pruned;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += word;
    return text;
}

TEST(TwoScanFreePoints, RemoveWhatThePerPointScansRemoveOnRandomMeshes) {
    int byTable = 0;
    int byScans = 0;
    ForEachSeedMesh(0xBEEF, [&](const modeler::Mesh& mesh, Choices& failures) -> std::string {
        const Pruned reference = Prune(mesh, FreePointsRemoveByScans, 0, false);
        const Pruned clean = Prune(mesh, FreePointsRemove, 0, false);
        if (clean.removed != reference.removed || clean.polygonScans != 1)
            return "two scans removed" + Joined(clean.removed) + ", the per-point scans" + Joined(reference.removed);
        // The table's memory cannot be had, given up or retried.
        for (bool retry : {false, true}) {
            const long failAt = 1 + static_cast<long>(failures.Below(static_cast<std::uint32_t>(clean.failable)));
            const Pruned failed = Prune(mesh, FreePointsRemove, failAt, retry);
            (failed.polygonScans == 1 ? byTable : byScans) += 1;
            if (failed.removed != reference.removed)
                return "failing at " + std::to_string(failAt) + " removed" + Joined(failed.removed);
            if (retry && failed.polygonScans != 1) return "a retried failure fell back to the per-point scans";
        }
        return "";
    });
    std::printf("two-scan free points: %d failing passes kept their table, %d took the per-point scans\n", byTable,
                byScans);
    if (!OneSeedAsked()) {
        EXPECT_GT(byScans, 0) << "no pass lost its table to a failure";
    }
}

}  // namespace
}  // namespace reliability
