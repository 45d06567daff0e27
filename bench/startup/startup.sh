#!/usr/bin/env bash
# Start-up benchmark: builds the release client (build-release/, or takes a TamSel binary as
# the first argument) and, under xvfb-run, prints the time from process start to the main
# window's first frame and the peak RSS once the main window shows, over several runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
binary=${1:-}
if [ -z "$binary" ]; then
    cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build-release" -j "$(nproc)" --target TamSel >/dev/null
    binary="$root/build-release/src/TamSel.Desktop/TamSel"
fi
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1280x800x24" python3 "$root/bench/startup/measure.py" "$binary" "${RUNS:-5}"
