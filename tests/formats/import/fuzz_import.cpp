// libFuzzer over one of the import's checks (tests/formats/import/fuzz_checks.h), named by the build as
// OSTROD_FUZZ_CHECK: model files as the host program opens them, or the bytes a child process may
// send back as its answer. A broken rule prints what broke and aborts, so that the fuzzer keeps the
// input.
//
// The import runs in a child process, whose coverage the fuzzer does not see: what guides it on
// model files is the caller's side, the choice of reader and the taking of the child's answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/formats/import/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto problems = import_test::OSTROD_FUZZ_CHECK(data, size);
    if (problems.empty()) return 0;
    for (const auto& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
}
