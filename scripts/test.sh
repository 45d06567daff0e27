#!/usr/bin/env bash
# Builds with warnings as errors and runs the whole test suite offscreen, then builds again
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests that need no window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"

status=0
summary=""

run_suite() { # name build-dir ctest-args...
    local name=$1 dir=$2; shift 2
    local log="$dir/ctest.log"
    if ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 "$@" >"$log" 2>&1; then
        :
    else
        status=1
    fi
    grep -vE '^\s*$' "$log" | grep -vE '^\s+(Start|[0-9]+/[0-9]+ Test)' || true
    summary+="$name: $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)"$'\n'
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSEL_WARNINGS_AS_ERRORS=ON
cmake --build build -j "$jobs"
run_suite "tests" build

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAMSEL_SANITIZE=ON -DTAMSEL_WARNINGS_AS_ERRORS=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_suite "sanitizers" build-sanitize -LE ui

for extra in "$root"/scripts/test.d/*.sh; do
    [ -e "$extra" ] || continue
    # shellcheck source=/dev/null
    source "$extra"
done

printf '\n%s' "$summary"
exit $status
