# Sourced by scripts/test.sh: cross-builds the whole client for Windows with the Windows SDK
# (../shared/windows-sdk beside the repository) and runs its tests under wine, in a
# throw-away prefix set to Windows 10. The test peers run natively from the Linux build.
# shellcheck source=scripts/windows-env.sh
source "$root/scripts/windows-env.sh"
# shellcheck source=scripts/windows-deploy.sh
source "$root/scripts/windows-deploy.sh"

windows_suite() {
    local root=$1 out="$1/build-windows" started=$SECONDS
    "$root/scripts/install-deps.sh" "$root/scripts/packages-windows.txt"

    local previous_exit_trap
    previous_exit_trap=$(trap -p EXIT)
    trap 'windows_cleanup' EXIT

    local build_log
    build_log=$(mktemp)
    # The test build's update feed is the update road's loopback feed.
    if windows_build "$root" "$out" "$jobs" -DTAMSEL_UPDATE_FEED_ORIGIN="$(windows_test_feed_origin "$out")" \
        >"$build_log" 2>&1; then
        summary+="windows cross-build: $((SECONDS - started)) s"$'\n'
        local tests_started=$SECONDS
        windows_start_prefix "$out/sdk/prefix"
        windows_start_print_service "$root/build"
        local pending
        pending=$(windows_pending_tests "$root")
        # One at a time: the tests against the one fake print service change its scenario, and
        # the instance tests' lock and pipe names are the same for the whole system on Windows.
        # Now and then wine fails a process before it runs: the test fails in 0.01 s with no
        # output at all (twice in one run of 412, cause not found). So a test that fails
        # under wine gets one more run, and the summary names every test that needed it; the
        # same tests run strictly in the Linux and sanitizer builds.
        run_suite "windows (wine)" "$out" -LE 'api|instance' -E "$pending" --repeat until-pass:2
        windows_note_second_runs "$out/ctest.log"
        run_suite "windows (wine), one at a time" "$out" -L 'api|instance' -E "$pending" -j 1 --repeat until-pass:2
        windows_note_second_runs "$out/ctest.log"
        summary="${summary%$'\n'} in $((SECONDS - tests_started)) s"$'\n'
        windows_installed_run "$out"
    else
        tail -n 60 "$build_log"
        summary+="windows (wine): build failed"$'\n'
        status=1
    fi
    rm -f "$build_log"

    windows_cleanup
    if [ -n "$previous_exit_trap" ]; then eval "$previous_exit_trap"; else trap - EXIT; fi
}
# Adds to the summary the tests of a ctest log that failed once before they passed.
windows_note_second_runs() { # ctest-log
    local failed
    failed=$({ grep -oE 'Test +#[0-9]+: [^ ]+ [.]*[*]{3}(Failed|Timeout|Exception)' "$1" || true; } |
        sed -E 's/Test +#[0-9]+: ([^ ]+).*/\1/' | sort -u | paste -sd ' ')
    [ -n "$failed" ] && summary="${summary%$'\n'}; passed on a second run: $failed"$'\n'
    return 0
}

# The installed layout an installer leaves, and its TamSel.exe started until its main window
# has drawn (the picture it saves of the window is the proof).
windows_installed_run() { # build-windows
    local out=$1 started=$SECONDS
    windows_deploy "$out" "$out/sdk/prefix" "$out/installed"
    if [ -z "${DISPLAY:-}" ]; then
        summary+="windows installed copy: laid out; not started (no Xvfb)"$'\n'
        summary+="windows update road: not run (no Xvfb)"$'\n'
        return
    fi
    if windows_show_installed "$out/installed" "$out/screenshot-windows.png" "$windows_scratch/TamSel.out"; then
        summary+="windows installed copy: main window drawn under wine in $((SECONDS - started)) s"$'\n'
    else
        tail -n 20 "$windows_scratch/TamSel.out"
        summary+="windows installed copy: the main window did not draw under wine"$'\n'
        status=1
    fi
    windows_stop_installed
    windows_update_road "$out"
}

# The update road of the real program. An installed 1.0.0 copy, started under wine, finds 1.1.0
# on the loopback update feed the test build points at (releases.win.json and the package
# windows-pack.py makes, served over HTTP), downloads it, hands it to its own Update.exe and ends
# at once with 0; Update.exe installs it and starts the program again, which now is 1.1.0: its
# manifest says so, its own check asks the feed again and finds nothing newer, and its main
# window draws. That picture is asked for by a path relative to the working folder: the first
# run works in the installed root, the restart in the new current/, so a picture there can come
# from the restarted program only. It is kept as build-windows/screenshot-windows-updated.png.
# Every wait is generous: wine starts slowly on a busy machine.
windows_update_road() { # build-windows
    local out=$1 scratch="$windows_scratch/road" started=$SECONDS origin port failure=""
    local installed feed requests logs
    installed="$scratch/installed" feed="$scratch/www/client/app/tamsel/win" requests="$scratch/requests.log"
    origin=$(sed -n 's/^TAMSEL_UPDATE_FEED_ORIGIN:STRING=//p' "$out/CMakeCache.txt")
    port=${origin##*:}
    windows_deploy "$out" "$out/sdk/prefix" "$installed" 1.0.0
    windows_deploy "$out" "$out/sdk/prefix" "$scratch/next" 1.1.0
    mkdir -p "$feed"
    "$root/scripts/windows-pack.py" "$scratch/next" "$feed" >/dev/null
    rm -rf "$scratch/next"
    rm -f "$out/screenshot-windows-updated.png"
    # The program's log, from this run only.
    logs=$(find "$WINEPREFIX/drive_c/users" -mindepth 2 -maxdepth 2 -type d -name AppData -print -quit)
    logs="$logs/Local/CorvaneTamSel/Logs"
    rm -rf "$logs"

    python3 -u -m http.server "$port" --bind 127.0.0.1 --directory "$scratch/www" \
        </dev/null >"$scratch/feed.out" 2>"$requests" &
    windows_feed_pid=$!
    for _ in $(seq 100); do
        grep -q 'Serving HTTP' "$scratch/feed.out" 2>/dev/null && break
        kill -0 "$windows_feed_pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q 'Serving HTTP' "$scratch/feed.out" || failure="the feed could not be served on $origin"

    # 1.0.0 checks, downloads, starts Update.exe and ends with 0 on its own.
    if [ -z "$failure" ]; then
        windows_start_installed "$installed" "$scratch/TamSel.out" road-window.png "$installed"
        windows_wait 300 windows_road_first_run_done "$logs"
        if grep -qs 'App failed to update\|not an installed version' "$logs"/*.log; then
            failure="TamSel.exe 1.0.0 did not update: $(grep -hs -m 1 '\[ERR\]' "$logs"/*.log | tr -d '\r' || true)"
        elif kill -0 "$windows_client_pid" 2>/dev/null; then
            failure="TamSel.exe 1.0.0 did not end after the download"
        elif ! wait "$windows_client_pid"; then
            failure="TamSel.exe 1.0.0 ended with an error"
        elif ! grep -qs 'newVersion download completed' "$logs"/*.log; then
            failure="TamSel.exe 1.0.0 ended without a download"
        elif grep -qs 'Application is shutting down' "$logs"/*.log; then
            failure="TamSel.exe 1.0.0 shut its UI down instead of ending at once"
        fi
        windows_stop_installed
    fi
    # Update.exe installs 1.1.0 and starts it; 1.1.0 checks the feed and finds nothing newer.
    if [ -z "$failure" ] && ! windows_wait 300 windows_road_installed "$installed" 1.1.0; then
        failure="Update.exe did not install 1.1.0"
    fi
    if [ -z "$failure" ] && ! windows_wait 300 windows_road_restarted "$logs" "$requests"; then
        failure="the restarted TamSel.exe did not check the feed as 1.1.0"
    fi
    if [ -z "$failure" ] && ! windows_wait 300 windows_screenshot_done "$installed/current/road-window.png"; then
        failure="the restarted TamSel.exe did not draw its main window"
    fi
    # Update.exe cleared its scratch folder before it started the program.
    if [ -z "$failure" ] && [ -e "$installed/packages/VelopackTemp" ]; then
        failure="Update.exe left packages/VelopackTemp behind"
    fi
    if [ -s "$installed/current/road-window.png" ]; then
        cp "$installed/current/road-window.png" "$out/screenshot-windows-updated.png"
    fi

    if [ -z "$failure" ]; then
        summary+="windows update road: passed in $((SECONDS - started)) s (TamSel.exe 1.0.0 found 1.1.0 on the"
        summary+=" loopback feed, downloaded it and ended; Update.exe installed it and started TamSel.exe"
        summary+=" 1.1.0, which found nothing newer and drew its main window)"$'\n'
    else
        for file in "$scratch/TamSel.out" "$installed/velopack.log" "$logs"/*.log "$requests"; do
            [ -f "$file" ] && { echo "--- $file"; tail -n 15 "$file"; }
        done
        summary+="windows update road: failed: $failure"$'\n'
        status=1
    fi
    kill "$windows_feed_pid" 2>/dev/null || true
    wait "$windows_feed_pid" 2>/dev/null || true
    windows_feed_pid=""
    rm -rf "$scratch"
}

# The first run has ended, or its log tells why it will not.
windows_road_first_run_done() { # logs
    ! kill -0 "$windows_client_pid" 2>/dev/null || grep -qs '\[ERR\] App ' "$1"/*.log
}

windows_road_installed() { # root version
    [ "$(sed -n 's:.*<version>\(.*\)</version>.*:\1:p' "$1/current/sq.version" 2>/dev/null)" = "$2" ] &&
        [ -f "$1/current/TamSel.exe" ]
}

# The log holds, after the download's line, a second start whose check found nothing newer, and
# the feed was asked for its index again after the package was fetched.
windows_road_restarted() { # logs requests
    windows_line_after 'newVersion download completed' 'newVersion is null' "$1"/*.log &&
        windows_line_after 'GET [^ ]*[.]nupkg' 'GET [^ ]*releases[.]win[.]json[?][^ ]*localVersion=1[.]1[.]0' "$2"
}

# Whether a line matching <later> follows one matching <earlier> in the files, read in turn.
windows_line_after() { # earlier later files...
    local earlier=$1 later=$2
    shift 2
    awk -v earlier="$earlier" -v later="$later" '$0 ~ earlier { seen = 1 } seen && $0 ~ later { found = 1 }
        END { exit !found }' "$@" 2>/dev/null
}
windows_suite "$root"
