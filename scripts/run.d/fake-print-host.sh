# Sourced by scripts/run.sh: a stand-in print host on 127.0.0.1:7789 (the print host of the
# fake print service's demo accounts), so a newcomer's run sees a scan arrive: once the client
# has linked, the host pushes a small sample scan, which lands in Documents/TamSel with a
# notification.
#
#   start_fake_print_host "$BUILD_DIR"    # after the build, before the client starts
#   stop_fake_print_host
#
# The host accepts the verify token the client was built with (TAMSEL_DMTP_VERIFY_TOKEN,
# the build's default when unset).

: "${TAMSEL_DMTP_VERIFY_TOKEN:=change-me}"

start_fake_print_host() {
    local build_dir="$1"
    local binary="$build_dir/tools/fake-print-host/fake-print-host"
    if [ ! -x "$binary" ]; then
        echo "fake-print-host: $binary is not built" >&2
        return 1
    fi
    FAKE_PRINT_HOST_DIR="$(mktemp -d)"
    printf '%%PDF-1.4\n%% sample scan from the fake print host\n' >"$FAKE_PRINT_HOST_DIR/sample-scan.pdf"
    "$binary" --port 7789 --token "$TAMSEL_DMTP_VERIFY_TOKEN" --keep-running \
        --push-on-handshake "$FAKE_PRINT_HOST_DIR/sample-scan.pdf" </dev/null >"$FAKE_PRINT_HOST_DIR/host.log" 2>&1 &
    FAKE_PRINT_HOST_PID=$!
    local i
    for i in $(seq 50); do
        if grep -q "^LISTENING" "$FAKE_PRINT_HOST_DIR/host.log"; then
            echo "fake print host: 127.0.0.1:7789 (log $FAKE_PRINT_HOST_DIR/host.log)"
            return 0
        fi
        sleep 0.1
    done
    echo "fake print host did not start (is port 7789 taken?)" >&2
    return 1
}

stop_fake_print_host() {
    if [ -n "${FAKE_PRINT_HOST_PID:-}" ]; then
        kill "$FAKE_PRINT_HOST_PID" 2>/dev/null || true
        wait "$FAKE_PRINT_HOST_PID" 2>/dev/null || true
        FAKE_PRINT_HOST_PID=
    fi
}
