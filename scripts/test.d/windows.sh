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
    if windows_build "$root" "$out" "$jobs" >"$build_log" 2>&1; then
        summary+="windows cross-build: $((SECONDS - started)) s"$'\n'
        local tests_started=$SECONDS
        windows_start_prefix "$out/sdk/prefix"
        windows_start_print_service "$root/build"
        local pending
        pending=$(windows_pending_tests "$root")
        # One at a time: the tests against the one fake print service change its scenario, and
        # the instance tests' lock and pipe names are the same for the whole system on Windows.
        run_suite "windows (wine)" "$out" -LE 'api|instance' -E "$pending"
        run_suite "windows (wine), one at a time" "$out" -L 'api|instance' -E "$pending" -j 1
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
# The installed layout an installer leaves, and its TamSel.exe started until its main window
# has drawn (the picture it saves of the window is the proof).
windows_installed_run() { # build-windows
    local out=$1 started=$SECONDS
    windows_deploy "$out" "$out/sdk/prefix" "$out/installed"
    if [ -z "${DISPLAY:-}" ]; then
        summary+="windows installed copy: laid out; not started (no Xvfb)"$'\n'
    elif windows_show_installed "$out/installed" "$out/screenshot-windows.png" "$windows_scratch/TamSel.out"; then
        summary+="windows installed copy: main window drawn under wine in $((SECONDS - started)) s"$'\n'
    else
        tail -n 20 "$windows_scratch/TamSel.out"
        summary+="windows installed copy: the main window did not draw under wine"$'\n'
        status=1
    fi
    windows_stop_installed
    windows_release_applies "$out"
}

# A release package made from the build (version 1.1.0) is applied by the installed copy's own
# Update.exe over a 1.0.0 installed copy.
windows_release_applies() { # build-windows
    local out=$1 scratch="$windows_scratch/release" package version
    windows_deploy "$out" "$out/sdk/prefix" "$scratch/installed" 1.0.0
    windows_deploy "$out" "$out/sdk/prefix" "$scratch/next" 1.1.0
    mkdir -p "$scratch/installed/packages"
    package=$("$root/scripts/windows-pack.py" "$scratch/next" "$scratch/feed")
    package=${package%%$'\n'*}
    cp "$package" "$scratch/installed/packages/"
    (cd "$scratch/installed" && timeout 120 wine Update.exe apply --norestart \
        --package "$(winepath -w "$scratch/installed/packages/$(basename "$package")")") </dev/null >/dev/null 2>&1
    version=$(sed -n 's:.*<version>\(.*\)</version>.*:\1:p' "$scratch/installed/current/sq.version")
    if [ "$version" = 1.1.0 ] && [ -f "$scratch/installed/current/TamSel.exe" ]; then
        summary+="windows release package: made and applied by Update.exe (1.0.0 to 1.1.0)"$'\n'
    else
        tail -n 5 "$scratch/installed/velopack.log" 2>/dev/null
        summary+="windows release package: not applied (installed version ${version:-none})"$'\n'
        status=1
    fi
    rm -rf "$scratch"
}
windows_suite "$root"
