#!/usr/bin/env bash
# Pictures of every page and dialog, in the light and the dark theme (following the system and
# overriding it), in the Linux form and in the Windows form (the window's own title bar), taken
# offscreen by the UI tests that check their contrast. Into build/screenshots/ (or $1).
#
#   scripts/screenshots.sh [output folder]
#
# Expects a configured build in build/ (see README); builds the UI tests it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$build/screenshots}")
mkdir -p "$out"
rm -f "$out"/*.png

targets=(shell_ui_tests pages_ui_tests settings_feedback_ui_tests signin_ui_tests)
cmake --build "$build" -j4 --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export QT_QPA_PLATFORM=offscreen TMPDIR="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" TAMSEL_SCREENSHOTS="$out"
for target in "${targets[@]}"; do
    binary=$(find "$build/tests" -name "$target" -type f -perm -u+x | head -n 1)
    "$binary" --gtest_filter='*EveryTextReadsInEveryTheme*' --gtest_brief=1
done
echo "$(ls "$out" | wc -l) pictures in $out"
