#!/usr/bin/env bash
# The checks that need builds of their own, run by ./run test before ctest:
#   valgrind  every example script on the humanoid mesh, and every example mesh, under memcheck,
#             in the non-sanitized `valgrind` build; skipped when valgrind is not installed
#   coverage  the plug-in's and reliability tests in the `coverage` build; prints the line and
#             branch coverage of plugin/ (needs lcov)
# Run from the repository's top folder.
set -euo pipefail
say() { printf '%s\n' "$*" >&2; }
jobs=$(nproc)

# The build's output goes to build/logs/PRESET.log and is shown only when the build fails.
build() {  # preset targets...
    local preset="$1" log="build/logs/$1.log"; shift
    mkdir -p build/logs
    { [[ -f "build/$preset/build.ninja" ]] || cmake --preset "$preset"; } >"$log" 2>&1 &&
        cmake --build "build/$preset" --target "$@" >>"$log" 2>&1 && return 0
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2
    say "(the whole log: $log)"
    return 1
}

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

check_valgrind() {
    if ! command -v valgrind >/dev/null 2>&1; then say "valgrind: not installed, skipped"; return 0; fi
    build valgrind ostrod-host OstrodTree || return 1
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
    build coverage all || return 1
    lcov --quiet --zerocounters --directory build/coverage >/dev/null
    ctest --test-dir build/coverage -j "$jobs" -R '^(plugin|reliability)\.' --timeout 600 >/dev/null \
        || { say "coverage: a test failed in the coverage build"; return 1; }
    local info=build/coverage/plugin.info
    lcov --quiet --rc lcov_branch_coverage=1 --capture --directory build/coverage --output-file "$info.all" >/dev/null 2>&1
    lcov --quiet --rc lcov_branch_coverage=1 --extract "$info.all" "$PWD/plugin/*" \
        --output-file "$info" >/dev/null 2>&1
    say "coverage of plugin/ (report: $info):"
    lcov --rc lcov_branch_coverage=1 --summary "$info" 2>&1 | grep -E 'lines|branches' >&2
}

status=0
check_valgrind || status=1
check_coverage || status=1
exit "$status"
