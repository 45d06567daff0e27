#!/usr/bin/env bash
# Runs the test suite repeatedly while every core is kept busy, to find tests whose verdict
# depends on how fast the machine is. Not part of CI: run it after changing tests or timing.
#
# Usage: scripts/stress-tests.sh [runs] [build-dir...]
#   runs       how many times each suite runs (default 5)
#   build-dir  suites to run (default: build, then build-sanitize without the window tests);
#              scripts/test.sh makes both
# STRESS_CPUS (default: the number of cores) sets how many busy loops run beside the tests,
# TEST_JOBS (default: the number of cores) how many tests run at once.
# Needs stress-ng (installed when missing). Prints one line per run and the failed tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-5}
shift || true
dirs=("$@")
[ ${#dirs[@]} -eq 0 ] && dirs=(build build-sanitize)

"$root/scripts/install-deps.sh" "$root/scripts/packages-stress.txt"

jobs=${TEST_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
logs=$(mktemp -d)
stress-ng --cpu "${STRESS_CPUS:-$(nproc)}" --timeout 0 >/dev/null 2>&1 &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null; wait "$stress_pid" 2>/dev/null || true' EXIT

failed=0
for dir in "${dirs[@]}"; do
    [ -d "$dir" ] || { echo "$dir: not built (run scripts/test.sh first)"; failed=1; continue; }
    filter=()
    [[ $dir == *sanitize* ]] && filter=(-LE ui)
    for run in $(seq "$runs"); do
        log="$logs/$(basename "$dir")-$run.log"
        XDG_RUNTIME_DIR=$(mktemp -d) TMPDIR=$(mktemp -d) \
            ctest --test-dir "$dir" -j "$jobs" --timeout 600 --output-on-failure "${filter[@]}" >"$log" 2>&1 || failed=1
        echo "$dir run $run: $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)"
        sed -n '/The following tests FAILED/,$p' "$log"
    done
done
echo "logs in $logs"
exit $failed
