// A toolkit failure at every failable operation of one covering session, in turn: given up at
// once (CkptPropogate answers 0) and retried (it answers nonzero). Every run must keep the rules
// at every step; a retried failure must leave no trace at all.
#include <gtest/gtest.h>

#include <cstdio>

#include "formats/meshjson/mesh_file.h"
#include "tests/reliability/session.h"

namespace reliability {
namespace {

// In a bounded run, about this many failure points of each sweep.
constexpr long kSampledPoints = 120;

modeler::Mesh Humanoid() { return meshjson::ReadMeshFile(OSTROD_EXAMPLES "/humanoid.json"); }

SessionOutcome Session(long failAt, bool retry) {
    kx::Reset();
    kx::SetRetry(retry);
    kx::SetFailAt(failAt);
    ListedProducer inputs(CoveringInputs());
    SessionSetup setup;
    setup.modelChecks = retry;  // given up, a failure drops nodes from the tree
    return RunSession(Humanoid(), inputs, setup);
}

void Sweep(bool retry) {
    const SessionOutcome clean = Session(0, retry);
    ASSERT_TRUE(clean.problems.empty()) << clean.problems.front();
    ASSERT_GT(clean.failableCount, 0);
    // Failure points run from 1 until the session completes without reaching one.
    const long points = clean.failableCount;
    std::printf("toolkit failure sweep (%s): %ld failure points, the session's failable operations\n",
                retry ? "retried" : "given up", points);
    long tried = 0;
    for (long k : SweepPoints(points, kSampledPoints)) {
        SCOPED_TRACE("failure at operation " + std::to_string(k));
        const SessionOutcome run = Session(k, retry);
        ++tried;
        EXPECT_TRUE(run.failureRaised);
        for (const std::string& problem : run.problems) ADD_FAILURE() << problem;
        if (retry) {
            EXPECT_EQ(run.rows, clean.rows) << "a retried failure changed what the window showed";
            EXPECT_EQ(run.mesh, clean.mesh) << "a retried failure changed the mesh";
        }
        if (::testing::Test::HasFailure()) break;  // one failing point tells enough
    }
    const SessionOutcome beyond = Session(points + 1, retry);
    EXPECT_FALSE(beyond.failureRaised) << "the session reaches more failable operations than counted";
    std::printf("tried %ld of them\n", tried);
}

TEST(ToolkitFailureSweep, GivenUpAtEveryOperation) { Sweep(false); }
TEST(ToolkitFailureSweep, RetriedAtEveryOperation) { Sweep(true); }

}  // namespace
}  // namespace reliability
