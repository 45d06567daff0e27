# Sourced by scripts/run.sh: the local stand-in for the print service, so a newcomer's run can
# sign in without the real one (demo account 13800000000 / password123, two companies to
# choose from; 13900000000 / password123 signs in directly).
#
# Use, in this order:
#   source scripts/run.d/fake-print-service.sh           # exports TAMSEL_API_ORIGIN
#   cmake ... -DTAMSEL_API_ORIGIN="$TAMSEL_API_ORIGIN"    # the origin is fixed at build time
#   cmake --build ... (the target fake-print-service is part of the build)
#   start_fake_print_service "$BUILD_DIR"                # before the client starts
#
# The port is fixed (the client's origin is a build setting); override it with
# TAMSEL_FAKE_PRINT_PORT. stop_fake_print_service ends it; when the sourcing shell has no EXIT
# trap of its own, one is set that does so.

: "${TAMSEL_FAKE_PRINT_PORT:=18631}"
export TAMSEL_FAKE_PRINT_PORT
export TAMSEL_API_ORIGIN="http://127.0.0.1:${TAMSEL_FAKE_PRINT_PORT}"

start_fake_print_service() {
    local build_dir="$1"
    local binary="$build_dir/tools/fake-print-service/fake-print-service"
    if [ ! -x "$binary" ]; then
        echo "fake-print-service: $binary is not built" >&2
        return 1
    fi
    local out
    out="$(mktemp)"
    "$binary" --port "$TAMSEL_FAKE_PRINT_PORT" >"$out" 2>&1 &
    FAKE_PRINT_SERVICE_PID=$!
    if [ -z "$(trap -p EXIT)" ]; then
        trap stop_fake_print_service EXIT
    fi
    local i
    for i in $(seq 50); do
        if grep -q "listening on" "$out"; then
            echo "fake print service: $TAMSEL_API_ORIGIN (pid $FAKE_PRINT_SERVICE_PID)"
            rm -f "$out"
            return 0
        fi
        if ! kill -0 "$FAKE_PRINT_SERVICE_PID" 2>/dev/null; then
            cat "$out" >&2
            rm -f "$out"
            return 1
        fi
        sleep 0.1
    done
    echo "fake-print-service did not start in 5 s" >&2
    rm -f "$out"
    return 1
}

stop_fake_print_service() {
    if [ -n "${FAKE_PRINT_SERVICE_PID:-}" ]; then
        kill "$FAKE_PRINT_SERVICE_PID" 2>/dev/null
        wait "$FAKE_PRINT_SERVICE_PID" 2>/dev/null
        FAKE_PRINT_SERVICE_PID=
    fi
}
