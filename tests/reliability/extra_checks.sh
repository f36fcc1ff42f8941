#!/usr/bin/env bash
# The checks beyond ctest's, most of them with builds of their own, run by ./run test before ctest:
#   format    every source file laid out as .clang-format says (./run format --check)
#   tidy      clang-tidy's checks of .clang-tidy over every source, beside each compile of the
#             `tidy` build: after the first run only what changed is looked at again
#   threads   the tests of the code that starts threads (labelled threads) in the `tsan` build,
#             under ThreadSanitizer
#   valgrind  every example script on the humanoid mesh, and every example mesh, under memcheck,
#             in the non-sanitized `valgrind` build; skipped when valgrind is not installed
#   coverage  the plug-in's and reliability tests in the `coverage` build; prints the line and
#             branch coverage of plugin/ (needs lcov)
#   fuzzing   with OSTROD_FULL=1 (./run test --full) only: the import's fuzzers in the `fuzz` build
#             (clang), each for a bounded time on a copy of tests/formats/import/corpus; what they find is
#             kept in build/fuzz/import-artifacts
# Run from the repository's top folder.
set -euo pipefail
# ./run's helpers: say, and build, which configures a preset's folder as ./run does and keeps the
# output in build/logs/, shown only when a step fails.
source "$(dirname "${BASH_SOURCE[0]}")/../../run"
jobs=$(nproc)

# One example run under memcheck: a script (or - for none) on a mesh, with the script's own
# "# host options:" line.
memcheck_one() {
    local script="$1" mesh="$2" options=() log
    log="$(mktemp)"
    if [[ "$script" != - ]]; then
        read -r -a options < <(sed -n 's/^# host options: *//p' "$script" | head -n 1) || true
        options+=(--script "$script")
    fi
    if valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
        build/valgrind/bin/ostrod-host "$mesh" "${options[@]}" --out /dev/null >/dev/null 2>"$log"; then
        rm -f "$log"
        return 0
    fi
    say "valgrind: $script on $mesh is not clean:"; cat "$log" >&2; rm -f "$log"
    return 1
}
export -f memcheck_one say

check_format() {
    format_tree --check || { say "format: ./run format lays the files above out"; return 1; }
}

check_tidy() {
    tidy_tree && say "tidy: clean"
}

check_threads() {
    build tsan --target thread_tests || return 1
    local log=build/logs/tsan-tests.log
    if ctest --preset tsan -j "$jobs" >"$log" 2>&1; then
        say "threads: $(grep -o 'out of [0-9]*' "$log" | tail -n 1 | cut -d' ' -f3) tests passed under ThreadSanitizer"
    else
        grep -E 'ThreadSanitizer|\*\*\*Failed|Failed  |tests failed' "$log" >&2 || true
        say "threads: a test failed under ThreadSanitizer (the whole log: $log)"; return 1
    fi
}

check_valgrind() {
    if ! command -v valgrind >/dev/null 2>&1; then say "valgrind: not installed, skipped"; return 0; fi
    build valgrind --target ostrod-host OstrodTree || return 1
    local runs=()
    for script in examples/*.script; do runs+=("$script examples/humanoid.json"); done
    for mesh in examples/*.json; do runs+=("- $mesh"); done
    if printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -L 1 bash -c 'memcheck_one "$0" "$1"'; then
        say "valgrind: ${#runs[@]} example sessions clean"
    else
        say "valgrind: an example session is not clean"; return 1
    fi
}

check_coverage() {
    if ! command -v lcov >/dev/null 2>&1; then say "coverage: lcov not installed, skipped"; return 0; fi
    build coverage || return 1
    lcov --quiet --zerocounters --directory build/coverage >/dev/null
    ctest --preset coverage -j "$jobs" >/dev/null \
        || { say "coverage: a test failed in the coverage build"; return 1; }
    local info=build/coverage/plugin.info
    lcov --quiet --rc lcov_branch_coverage=1 --capture --directory build/coverage --output-file "$info.all" >/dev/null 2>&1
    lcov --quiet --rc lcov_branch_coverage=1 --extract "$info.all" "$PWD/plugin/*" \
        --output-file "$info" >/dev/null 2>&1
    say "coverage of plugin/ (report: $info):"
    lcov --rc lcov_branch_coverage=1 --summary "$info" 2>&1 | grep -E 'lines|branches' >&2
}

# The import's fuzzers: model files as the host program opens them (the import in a child
# process, a few inputs a second) and the child's answer as the caller takes it.
import_fuzz_seconds=(model_file:240 answer:120)
check_import_fuzz() {
    [[ "${OSTROD_FULL:-0}" != 0 ]] || return 0
    if ! command -v clang++ >/dev/null 2>&1; then say "fuzzing: clang not installed, skipped"; return 0; fi
    build fuzz --target import_fuzz_model_file import_fuzz_answer
    local artifacts=build/fuzz/import-artifacts entry name seconds corpus failed=0
    mkdir -p "$artifacts"
    for entry in "${import_fuzz_seconds[@]}"; do
        name="${entry%%:*}"; seconds="${entry#*:}"
        corpus="build/fuzz/import-corpus/$name"
        mkdir -p "$corpus"
        cp -n tests/formats/import/corpus/"$name"/* "$corpus"/
        # A hang past the import's own time limit would be the caller's; the child's memory
        # limit, not the fuzzer's, stops a greedy import.
        if build/fuzz/bin/import_fuzz_"$name" "$corpus" -max_total_time="$seconds" -timeout=90 \
            -rss_limit_mb=8192 -malloc_limit_mb=8192 -artifact_prefix="$artifacts/$name-" >"$artifacts/$name.log" 2>&1; then
            say "fuzzing: $name for ${seconds} s: $(grep -o 'Done [0-9]* runs' "$artifacts/$name.log" | tail -n 1)"
        else
            say "fuzzing: $name found a fault; see $artifacts/$name.log"; failed=1
        fi
    done
    return "$failed"
}

status=0
check_format || status=1
check_tidy || status=1
check_threads || status=1
check_valgrind || status=1
check_coverage || status=1
check_import_fuzz || status=1
exit "$status"
