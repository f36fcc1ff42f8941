// One use of the command driven in-process on the stand-in host and toolkit, with the system's
// rules checked at every step of its input and once more when it has returned.
//
// At every step the tree window is asked for input, the session checks that every node the pane
// can reach is reached once and is one the tree holds, that the pane's rows are what the item
// callbacks answer, that the toolkit holds the record and its nodes and nothing else, that the
// host's mesh is whole, and, whenever the tree was built from a new edit, that the hierarchy is
// the one an independent model of the build derives from the mesh. When the command returns: its
// result, nothing left allocated or open, every granted edit ended once, every tag written through
// an edit present in the mesh, and the mesh writable and read back the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "standins/kxtools3/driver.h"
#include "standins/mesh/mesh.h"
#include "standins/modeler/host.h"
#include "tests/reliability/choices.h"

namespace reliability {

// Decides a session's inputs, step by step, from what the window shows.
class Producer {
public:
    virtual ~Producer() = default;
    // The tree window's next input; nullopt closes it, which ends the session.
    virtual std::optional<kx::Input> ForTree(const std::vector<kx::TreeRow>& rows) = 0;
    // The open dialog's next input.
    virtual std::optional<kx::Input> ForDialog() = 0;
};

// Inputs drawn from choices, at most maxSteps of them.
class RandomProducer : public Producer {
public:
    RandomProducer(Choices& choices, int maxSteps) : choices_(choices), stepsLeft_(maxSteps) {}
    std::optional<kx::Input> ForTree(const std::vector<kx::TreeRow>& rows) override;
    std::optional<kx::Input> ForDialog() override;

private:
    std::string Text();
    Choices& choices_;
    int stepsLeft_;
};

// A fixed list of inputs, fitted to what is shown: rows are taken modulo the rows there are, an
// expand or collapse goes to the next row that has children, tree inputs are skipped when there
// are no rows and dialog inputs when no dialog opened; a dialog still open when the list moves
// on to tree inputs is dismissed.
class ListedProducer : public Producer {
public:
    explicit ListedProducer(std::vector<kx::Input> inputs) : inputs_(std::move(inputs)) {}
    std::optional<kx::Input> ForTree(const std::vector<kx::TreeRow>& rows) override;
    std::optional<kx::Input> ForDialog() override;

private:
    std::vector<kx::Input> inputs_;
    std::size_t next_ = 0;
};

// A session that reaches activation, rows, refreshes, renames, a weight map and drops.
std::vector<kx::Input> CoveringInputs();

// A mesh of chains, branches, rings, shared starts and tips, Ostrods of one, two and more points,
// long, empty and missing tags, and polygons of other types.
modeler::Mesh RandomMesh(Choices& choices);

struct HostFaults {
    std::set<int> refuseEdits;  // beginEdit calls, from 1
    std::set<int> nullPolygonCalls;
    std::set<int> failedCreatePointCalls;
};

struct SessionSetup {
    HostFaults faults;
    // Whether the hierarchy must match the model of the build: not when faults may drop nodes.
    bool modelChecks = true;
};

struct SessionOutcome {
    std::int32_t result = -1;
    std::vector<std::string> problems;  // every broken rule, with the step it was seen at
    std::vector<std::string> rows;      // the rows the tree window showed, at every step
    std::string mesh;                   // the mesh afterwards as a mesh file writes it
    long failableCount = 0;             // toolkit failable operations made
    bool failureRaised = false;         // whether the injected toolkit failure was raised
    int steps = 0;
    std::array<int, modeler::kHostOpCount> hostCalls{};  // by modeler::HostOp
    int Calls(modeler::HostOp op) const { return hostCalls[static_cast<std::size_t>(op)]; }
};

// Runs the command once on mesh with the toolkit as the caller set it up (failure point, retry),
// then resets the toolkit.
SessionOutcome RunSession(modeler::Mesh mesh, Producer& producer, const SessionSetup& setup = {});

// A random mesh and at most maxSteps random inputs on it, both drawn from choices, run on a reset
// toolkit.
SessionOutcome RunRandomSession(Choices& choices, int maxSteps);

// Whether the whole sweeps are asked for (OSTROD_FULL set to anything but 0).
bool FullRun();
// The seeds a seeded test runs, from 1: full of them in a full run, else sampled; OSTROD_SEED=N
// asks for that one seed alone.
std::vector<std::uint64_t> Seeds(std::uint64_t sampled, std::uint64_t full);
// Whether OSTROD_SEED asked for one seed.
bool OneSeedAsked();
// The points 1..count to try: all of them in a full run, else an even sample of about limit,
// always with the first and the last.
std::vector<long> SweepPoints(long count, long limit);

}  // namespace reliability
