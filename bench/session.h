// One use of the tree window on a benchmark mesh, driven straight through the plug-in's entry
// points as the tree pane would drive them, and the floors the actions are read against.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_mesh.h"
#include "plugin/hierarchy/ostrod_node.h"
#include "plugin/hierarchy/pane_read.h"
#include "plugin/hierarchy/reparent.h"
#include "plugin/hierarchy/tree_build.h"
#include "plugin/window/tree_window.h"
#include "standins/kxtools3/driver.h"
#include "standins/modeler/host.h"

namespace bench {

// The mesh of that size, made once per run and shared by every benchmark on it.
const BenchMesh& MeshOfSize(int ostrods, int others, ModelOrder order = ModelOrder::AsMade);

// The stand-in host over a copy of the mesh, current while this lives, with the tree window
// built and its rows read, as the activation leaves it before its first input.
class Session {
public:
    Session(const BenchMesh& mesh);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TreeWindow* Tree() const { return tree_; }
    modeler::Host& Host() { return host_; }
    // The node of the polygon in the hierarchy as it stands now (nodes do not survive a move).
    OstrodNode* Node(PolygonId polygon) const;
    // The parent's polygon now, 0 at the top level.
    PolygonId ParentOf(PolygonId polygon) const;
    void Drop(PolygonId moved, PolygonId onto);  // onto 0: the top level, position 0
    void Click(PolygonId row, int column, int clicks);

private:
    modeler::Host host_;
    modeler::Host::Scope scope_;
    TreeWindow* tree_ = nullptr;
};

// Records the scans of each kind that the action cannot avoid, and its pane reads, for the table.
void SetNeed(benchmark::State& state, ScanNeed need, double rowWalks);

// Ostrods × other polygons of every size.
void EverySize(benchmark::internal::Benchmark* b);

}  // namespace bench
