// libFuzzer over random sessions: the input's bytes are the decisions that make the mesh and the
// session's input. A broken rule prints what broke and aborts, so the fuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/reliability/session.h"

namespace {
constexpr int kMaxFuzzSteps = 60;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reliability::ByteChoices choices(data, size);
    const reliability::SessionOutcome run = reliability::RunRandomSession(choices, kMaxFuzzSteps);
    if (run.problems.empty()) return 0;
    for (const std::string& problem : run.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
}
