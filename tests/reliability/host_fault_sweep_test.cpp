// Host faults at every point of one covering session: each beginEdit after the first refused,
// alone and from then on; queryPolygon answering null and createPoint answering 0 at each call.
// No ended edit may be used (the stand-in host stops the program then), none ended twice, and
// nothing written through a granted edit lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "formats/meshjson/mesh_file.h"
#include "tests/reliability/session.h"

namespace reliability {
namespace {

using modeler::HostOp;

constexpr long kSampledPoints = 200;

SessionOutcome Session(const HostFaults& faults) {
    kx::Reset();
    ListedProducer inputs(CoveringInputs());
    SessionSetup setup;
    setup.faults = faults;
    return RunSession(meshjson::ReadMeshFile(OSTROD_EXAMPLES "/humanoid.json"), inputs, setup);
}

const SessionOutcome& Clean() {
    static const SessionOutcome clean = Session({});
    return clean;
}

void Sweep(const char* what, int calls, const std::function<HostFaults(int)>& faultsAt, int first = 1) {
    ASSERT_TRUE(Clean().problems.empty()) << Clean().problems.front();
    ASSERT_GE(calls, first) << "the session makes no " << what;
    std::printf("host fault sweep: %s at each of %d calls\n", what, calls - first + 1);
    for (long call : SweepPoints(calls - first + 1, kSampledPoints)) {
        const int n = static_cast<int>(call) + first - 1;
        SCOPED_TRACE(std::string(what) + " at call " + std::to_string(n));
        const SessionOutcome run = Session(faultsAt(n));
        for (const std::string& problem : run.problems) ADD_FAILURE() << problem;
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(HostFaultSweep, EachLaterEditRefusedAlone) {
    Sweep(
        "refused beginEdit", Clean().Calls(HostOp::BeginEdit),
        [](int n) {
            return HostFaults{{n}, {}, {}};
        },
        2);
}

TEST(HostFaultSweep, EveryEditRefusedFromOneOn) {
    const int begins = Clean().Calls(HostOp::BeginEdit);
    Sweep(
        "beginEdit refused from then on", begins,
        [begins](int n) {
            HostFaults faults;
            // Refused edits can bring more tries than the clean session made.
            for (int later = n; later <= 2 * begins; ++later) faults.refuseEdits.insert(later);
            return faults;
        },
        2);
}

TEST(HostFaultSweep, QueryPolygonNullAtEachCall) {
    Sweep("null queryPolygon", Clean().Calls(HostOp::QueryPolygon), [](int n) { return HostFaults{{}, {n}, {}}; });
}

TEST(HostFaultSweep, CreatePointFailsAtEachCall) {
    Sweep("failed createPoint", Clean().Calls(HostOp::CreatePoint), [](int n) { return HostFaults{{}, {}, {n}}; });
}

}  // namespace
}  // namespace reliability
