#!/usr/bin/env bash
# Started by `scripts/run.sh --windows`: cross-builds TamSel.exe and Update.exe against the local
# fake print service, lays them out as an installer would (build-windows/installed, see
# scripts/windows-deploy.sh), and starts the installed TamSel.exe under wine on an Xvfb display
# of its own, in a throw-away wine prefix, with the fake print service and the fake print host
# running natively on loopback. Saves a picture of the main window, with its own title bar,
# to build/screenshot-windows.png and ends (TAMSEL_KEEP_RUNNING=1 keeps it running until Ctrl-C).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
"$root/scripts/install-deps.sh" "$root/scripts/packages-windows.txt"
jobs=$(nproc)

for fragment in "$root"/scripts/run.d/*.sh; do
    # shellcheck source=/dev/null
    source "$fragment"
done
# shellcheck source=scripts/windows-env.sh
source "$root/scripts/windows-env.sh"
# shellcheck source=scripts/windows-deploy.sh
source "$root/scripts/windows-deploy.sh"

out="$root/build-windows"
installed="$out/installed"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSEL_API_ORIGIN="$TAMSEL_API_ORIGIN"
cmake --build build -j "$jobs" --target fake-print-service fake-print-host
windows_configure "$root" "$out" -DTAMSEL_API_ORIGIN="$TAMSEL_API_ORIGIN"
cmake --build "$out" -j "$jobs" --target TamSel tamsel_update_helper
sdk=$(windows_sdk_unpack "$root" "$out")
windows_deploy "$out" "$sdk" "$installed"
echo "Installed layout: $installed"

finish() {
    windows_stop_installed
    stop_fake_print_host 2>/dev/null || true
    stop_fake_print_service 2>/dev/null || true
    windows_cleanup
}
trap finish EXIT
windows_start_prefix "$sdk"
if [ -z "${DISPLAY:-}" ]; then
    echo "Xvfb is needed to show the window under wine" >&2
    exit 1
fi
start_fake_print_service "$root/build"
start_fake_print_host "$root/build" || echo "Running without the fake print host" >&2

screenshot="$root/build/screenshot-windows.png"
windows_show_installed "$installed" "$screenshot" "$windows_scratch/TamSel.out" || true
if [ -s "$screenshot" ]; then
    echo "Screenshot of the main window: $screenshot"
else
    echo "The main window did not show under wine:" >&2
    tail -n 20 "$windows_scratch/TamSel.out" >&2
fi
if [ "${TAMSEL_KEEP_RUNNING:-0}" = "1" ] && kill -0 "$windows_client_pid" 2>/dev/null; then
    echo "TamSel.exe keeps running on DISPLAY=$DISPLAY; Ctrl-C ends it"
    wait "$windows_client_pid" || true
fi
windows_stop_installed
[ -s "$screenshot" ]
