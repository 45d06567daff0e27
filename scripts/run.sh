#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it (--windows: the Windows build under wine).
# Unless TAMSEL_API_ORIGIN names a print service, the client is built against the local fake
# print service and fake print host (scripts/run.d), which this script starts and stops.
# Without a display it runs under xvfb-run, saves a picture of the main window to
# build/screenshot.png and ends (TAMSEL_KEEP_RUNNING=1 keeps it running until Ctrl-C).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The Windows build under wine instead (scripts/run-windows.sh).
if [ "${1:-}" = "--windows" ]; then
    shift
    exec "$root/scripts/run-windows.sh" "$@"
fi
"$root/scripts/install-deps.sh"

use_fakes=0
[ -z "${TAMSEL_API_ORIGIN:-}" ] && use_fakes=1
stop_fakes() {
    if [ "$use_fakes" = 1 ]; then
        stop_fake_print_host 2>/dev/null || true
        stop_fake_print_service 2>/dev/null || true
    fi
}
trap stop_fakes EXIT
targets=(TamSel)
if [ "$use_fakes" = 1 ]; then
    for fragment in "$root"/scripts/run.d/*.sh; do
        [ -e "$fragment" ] || continue
        # shellcheck source=/dev/null
        source "$fragment"
    done
    targets+=(fake-print-service fake-print-host)
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSEL_API_ORIGIN="$TAMSEL_API_ORIGIN"
cmake --build build -j "$(nproc)" --target "${targets[@]}"
client="$root/build/src/TamSel.Desktop/TamSel"

if [ "$use_fakes" = 1 ]; then
    start_fake_print_service "$root/build"
    start_fake_print_host "$root/build" || echo "Running without the fake print host" >&2
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$client" "$@"
    exit $?
fi

screenshot="$root/build/screenshot.png"
rm -f "$screenshot"
export TAMSEL_SCREENSHOT="$screenshot"
unset QT_QPA_PLATFORM
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
fi
echo "No display: running the client under xvfb-run"
pidfile=$(mktemp)
# The client records its own process id, so only it is ended afterwards.
xvfb-run -a -s "-screen 0 1280x800x24" \
    bash -c 'echo $$ >"$0"; exec "$@"' "$pidfile" "$client" "$@" &
runner=$!
for _ in $(seq 1 300); do
    [ -s "$screenshot" ] && break
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
done
if [ -s "$screenshot" ]; then
    echo "Screenshot of the main window: $screenshot"
else
    echo "The main window did not show within 30 s" >&2
fi
if [ "${TAMSEL_KEEP_RUNNING:-0}" = "1" ] && kill -0 "$runner" 2>/dev/null; then
    echo "The client keeps running; Ctrl-C ends it"
    trap 'kill "$(cat "$pidfile")" 2>/dev/null || true' INT TERM
    wait "$runner" || true
else
    # Ending the client lets xvfb-run take its X server down.
    client_pid=$(cat "$pidfile" 2>/dev/null || true)
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
fi
rm -f "$pidfile"
[ -s "$screenshot" ]
