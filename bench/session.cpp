/*
 * Opens the tree window over a host made from a mesh and acts on it by polygon id. Drop, Click and
 * ParentOf look their nodes up through Node at each call, so a caller holds no node pointer across
 * a move. An id without a node ends the run.
 */
#include "bench/session.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

#include "plugin/hierarchy/reparent.h"
#include "plugin/window/item_event.h"
#include "tests/support/activation.h"

namespace bench {
namespace {

constexpr int kSkeletons[] = {10, 100, 1000};
constexpr int kModels[] = {1000, 10000, 100000};

// std::exit runs no destructor of a live Session, only those of static objects.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ostrod-bench: %s\n", what);
    std::exit(1);
}

}  // namespace

const BenchMesh& MeshOfSize(int ostrods, int others, ModelOrder order) {
    // Adding to a map leaves its other entries in place, so references answered earlier stay good.
    static std::map<std::tuple<int, int, ModelOrder>, BenchMesh> made;
    const std::tuple key{ostrods, others, order};
    auto found = made.find(key);
    if (found == made.end()) found = made.emplace(key, MakeBenchMesh(ostrods, others, order)).first;
    return found->second;
}

Session::Session(const BenchMesh& mesh) : host_(mesh.mesh), scope_(host_) {
    kx::Reset();
    tree_ = test_support::OpenActivation(host_.Context());
    if (tree_ == nullptr) Fail("the tree window could not be made");
}

// The tree is closed while scope_ and host_ still stand, as members go only after this body.
Session::~Session() {
    ActivationClose(tree_);
    kx::Reset();
}

OstrodNode* Session::Node(PolygonId polygon) const {
    OstrodNode* node = NodeFind(tree_, polygon, nullptr);
    if (node == nullptr) Fail("an Ostrod is missing from the hierarchy");
    return node;
}

PolygonId Session::ParentOf(PolygonId polygon) const {
    const OstrodNode* parent = Node(polygon)->parent;
    return parent != nullptr ? parent->polygon : 0;
}

void Session::Drop(PolygonId moved, PolygonId onto) {
    MoveNode(tree_, Node(moved), onto != 0 ? Node(onto) : nullptr, 0);
}

void Session::Click(PolygonId row, int column, int clicks) {
    std::int32_t event[kItemEventWords] = {};
    event[kItemEventColumn] = column;
    event[kItemEventClicks] = clicks;
    ItemEvent(tree_, Node(row), column, event);
}

void SetNeed(benchmark::State& state, ScanNeed need, double rowWalks) {
    state.counters["polygon_scans"] = need.polygonScans;
    state.counters["point_scans"] = need.pointScans;
    state.counters["row_walks"] = rowWalks;
}

void EverySize(benchmark::internal::Benchmark* b) {
    b->ArgNames({"ostrods", "polygons"});
    // Nine pairs, the second number changing fastest: 10 with 1000, 10 with 10000, up to 1000 with
    // 100000.
    for (int ostrods : kSkeletons) {
        for (int others : kModels) b->Args({ostrods, others});
    }
    b->Unit(benchmark::kMillisecond);
}

}  // namespace bench
