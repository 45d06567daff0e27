# Sourced by scripts/test.sh: cross-builds the platform layer and its tests for Windows with
# mingw-w64 and runs them under wine, in a throw-away prefix set to Windows 10.

windows_cleanup() {
    [ -n "${windows_scratch:-}" ] || return 0
    WINEPREFIX="$windows_scratch/prefix" wineserver -k >/dev/null 2>&1 || true
    [ -n "${windows_xvfb_pid:-}" ] && kill "$windows_xvfb_pid" 2>/dev/null
    rm -rf "$windows_scratch"
    windows_scratch="" windows_xvfb_pid=""
}

# A display of its own lets the foreground-window test run; without one it is skipped.
windows_start_display() {
    command -v Xvfb >/dev/null 2>&1 || return 0
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$windows_scratch/display" >/dev/null 2>&1 &
    windows_xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$windows_scratch/display" ] && break
        sleep 0.1
    done
    [ -s "$windows_scratch/display" ] && DISPLAY=":$(head -n 1 "$windows_scratch/display")"
}

windows_suite() {
    local root=$1 out="$1/build-windows" started=$SECONDS
    "$root/scripts/install-deps.sh" "$root/scripts/packages-windows.txt"

    local previous_exit_trap
    previous_exit_trap=$(trap -p EXIT)
    windows_scratch=$(mktemp -d)
    trap 'windows_cleanup' EXIT
    mkdir -p "$windows_scratch/home"

    # Wine keeps its Desktop and Documents as links into $HOME: point both away from the user.
    local -x WINEPREFIX="$windows_scratch/prefix" HOME="$windows_scratch/home" WINEDEBUG=-all
    local -x WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=""
    windows_start_display

    # The first start makes the prefix (about 10 s). Then the server is kept up: otherwise
    # every wine process waits for wine's services to end.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f </dev/null >/dev/null 2>&1 || true

    if cmake -S "$root" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSEL_PLATFORM_ONLY=ON -DTAMSEL_WARNINGS_AS_ERRORS=ON \
            >"$windows_scratch/build.log" 2>&1 &&
        cmake --build "$out" -j "$jobs" >>"$windows_scratch/build.log" 2>&1; then
        run_suite "windows (wine)" "$out"
        summary="${summary%$'\n'} in $((SECONDS - started)) s"$'\n'
    else
        tail -n 40 "$windows_scratch/build.log"
        summary+="windows (wine): build failed"$'\n'
        status=1
    fi

    windows_cleanup
    if [ -n "$previous_exit_trap" ]; then eval "$previous_exit_trap"; else trap - EXIT; fi
}
windows_suite "$root"
