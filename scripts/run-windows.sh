#!/usr/bin/env bash
# Started by `scripts/run.sh --windows`: cross-builds TamSel.exe and Update.exe against the local
# fake print service, lays them out as an installer would (build-windows/installed, see
# scripts/windows-deploy.sh), and starts the installed TamSel.exe under wine on an Xvfb display
# of its own, in a throw-away wine prefix, with the fake print service and the fake print host
# running natively on loopback. Saves a picture of the signed-in main window on its printers
# page, with its own title bar, to build/screenshot-windows.png and ends (TAMSEL_KEEP_RUNNING=1
# keeps it running until Ctrl-C).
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

# The state the QR page was opened with, once the stand-in browser has recorded its address.
qr_page_state() {
    grep -o 'state=[0-9a-f]*' "$windows_scratch/browser.log" 2>/dev/null | head -n 1 | cut -d = -f 2
}

# The host's sample scan, once it lies in the prefix's Documents\TamSel.
arrived_scan() {
    find -L "$WINEPREFIX/drive_c/users" -path '*/Documents/TamSel/sample-scan.pdf' 2>/dev/null | head -n 1
}

# The WeChat sign-in, end to end: clicks the sign-in dialog's WeChat button (the QR page it opens
# goes to a stand-in browser that records its address), starts a second TamSel.exe with the
# sign-in link the browser would open, which hands it over through the instance pipe and ends
# with 0, picks the demo company in the running one, waits for the fake print host's sample scan
# in the prefix's Documents\TamSel, opens the printers page and saves what the screen shows of
# the main window.
windows_sign_in_and_hand_over() { # picture
    local input="$root/scripts/x11-input.py" state="" scan=""
    # Where the controls are in the window: the WeChat button, then the first company and the
    # sign-in button of the company step.
    "$input" 岚锐泊川 click 343 391
    if ! windows_wait 20 windows_prints qr_page_state; then
        echo "The WeChat button opened no QR page within 20 s" >&2
        return 1
    fi
    state=$(qr_page_state)
    if ! (cd "$installed/current" && unset WINEPATH WINEQT_PLUGIN_PATH QML2_IMPORT_PATH &&
        timeout 60 wine TamSel.exe \
            "tamsel://login?code=from-browser&state=$state") </dev/null >/dev/null 2>&1; then
        echo "The second TamSel.exe did not end with 0" >&2
        return 1
    fi
    echo "A second TamSel.exe handed its sign-in link over and ended with 0"
    "$input" 岚锐泊川 wait 3 click 224 243 click 210 321
    if ! windows_wait 30 windows_prints arrived_scan; then
        echo "No scan arrived in Documents\\TamSel within 30 s of the sign-in" >&2
        return 1
    fi
    scan=$(arrived_scan)
    echo "Signed in; the fake print host's scan arrived: $scan"
    # The signed-in window shows no page until an entry of its menu is clicked: the printers,
    # then the pointer leaves the entry before its tool tip covers the page.
    "$input" 岚锐泊川 click 72 119 move 400 300 wait 2 shot "$1"
}

# Wine hands web addresses to the first program of this list: a stand-in that records them.
printf '#!/bin/sh\necho "$@" >>"%s/browser.log"\n' "$windows_scratch" >"$windows_scratch/browser"
chmod +x "$windows_scratch/browser"
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d "$windows_scratch/browser" /f \
    </dev/null >/dev/null 2>&1

screenshot="$root/build/screenshot-windows.png"
rm -f "$screenshot"
result=1
if windows_show_installed "$installed" "$windows_scratch/first-frame.png" "$windows_scratch/TamSel.out"; then
    windows_sign_in_and_hand_over "$screenshot" && result=0
    [ -s "$screenshot" ] && echo "Screenshot of the main window: $screenshot"
else
    echo "The main window did not show under wine:" >&2
    tail -n 20 "$windows_scratch/TamSel.out" >&2
fi
if [ "${TAMSEL_KEEP_RUNNING:-0}" = "1" ] && kill -0 "$windows_client_pid" 2>/dev/null; then
    echo "TamSel.exe keeps running on DISPLAY=$DISPLAY; Ctrl-C ends it"
    wait "$windows_client_pid" || true
fi
windows_stop_installed
[ "$result" = 0 ]
