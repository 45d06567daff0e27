# Sourced by the scripts that build for Windows and run the result under wine.
# The Windows SDK (Qt and the other libraries for mingw-w64) is a build input beside the
# repository, like a package: ../shared/windows-sdk/windows-sdk-*.tar.xz.

windows_sdk_archive() { # root
    echo "$1/../shared/windows-sdk/windows-sdk-qt6.4.2-mingw64.tar.xz"
}

# Unpacks the SDK into <out>/sdk, again only when the archive changed. Prints its prefix.
windows_sdk_unpack() { # root out
    local archive sdk="$2/sdk" wanted have
    archive=$(windows_sdk_archive "$1")
    if [ ! -f "$archive" ]; then
        echo "No Windows SDK at $archive" >&2
        return 1
    fi
    have=$(sha256sum "$archive" | cut -d ' ' -f 1)
    if [ -f "$archive.sha256" ]; then
        wanted=$(cut -d ' ' -f 1 "$archive.sha256")
        if [ "$have" != "$wanted" ]; then
            echo "The Windows SDK archive does not match its checksum" >&2
            return 1
        fi
    fi
    if [ "$(cat "$sdk/archive.sha256" 2>/dev/null)" != "$have" ]; then
        rm -rf "$sdk"
        mkdir -p "$sdk"
        tar -xJf "$archive" -C "$sdk"
        echo "$have" >"$sdk/archive.sha256"
    fi
    echo "$sdk/prefix"
}

# Configures and builds the whole client for Windows into <out>; the test peers come from
# the Linux build in <root>/build. More -D settings may follow.
windows_build() { # root out jobs [cmake-args...]
    local root=$1 out=$2 jobs=$3
    shift 3
    windows_configure "$root" "$out" "$@" && cmake --build "$out" -j "$jobs" || return 1
    cmake --build "$root/build" -j "$jobs" --target fake-print-service fake-print-host process-bridge
}

# Configures the Windows build in <out> (unpacking the SDK first); more -D settings may follow.
windows_configure() { # root out [cmake-args...]
    local root=$1 out=$2 sdk
    shift 2
    sdk=$(windows_sdk_unpack "$root" "$out") || return 1
    cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSEL_WARNINGS_AS_ERRORS=ON \
        -DCMAKE_TOOLCHAIN_FILE="$sdk/lib/cmake/Qt6/qt.toolchain.cmake" -DQT_HOST_PATH=/usr \
        -DCMAKE_CROSSCOMPILING_EMULATOR=wine -DTAMSEL_HOST_BUILD_DIR="$root/build" "$@"
}

# Wine offers its programs every font of the host. The host's Noto Color Emoji has colour bitmaps
# only: a 'cmap' table and no outlines, a font no Windows font folder holds. Qt 6.4's GDI font
# engine, its default on Windows, cannot take it: when a text (the menu's emoji badge) falls back
# to it, GetOutlineTextMetricsW fails and QWindowsFontEngine::getCMap() reads the face name
# through the OUTLINETEXTMETRICW that call left unwritten (a fault in Qt6Core, in
# QString::fromUtf16). So the prefix is shown the host's outline fonts only, as on Windows, and
# the programs keep Qt's default font engine. (Wine scans the font folders that fontconfig names
# itself, so a fontconfig rule that rejects the font does not hide it: the folder is a new one.)
windows_outline_fonts() { # scratch
    local fonts="$1/fonts" file
    mkdir -p "$fonts"
    fc-list :outline=true file | sed 's/: *$//' | while IFS= read -r file; do
        ln -sf "$file" "$fonts/"
    done
    cat >"$1/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$fonts</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir>$1/font-cache</cachedir>
</fontconfig>
EOF
    export FONTCONFIG_FILE="$1/fonts.conf"
}

windows_cleanup() {
    [ -n "${windows_service_pid:-}" ] && kill "$windows_service_pid" 2>/dev/null
    [ -n "${windows_feed_pid:-}" ] && kill "$windows_feed_pid" 2>/dev/null
    if [ -n "${windows_scratch:-}" ]; then
        WINEPREFIX="$windows_scratch/prefix" wineserver -k >/dev/null 2>&1 || true
        [ -n "${windows_xvfb_pid:-}" ] && kill "$windows_xvfb_pid" 2>/dev/null
        rm -rf "$windows_scratch"
    fi
    windows_scratch="" windows_xvfb_pid="" windows_service_pid="" windows_feed_pid=""
    unset FONTCONFIG_FILE
}

# A display of its own for the tests that need a window; without Xvfb there is none.
windows_start_display() {
    command -v Xvfb >/dev/null 2>&1 || return 0
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$windows_scratch/display" >/dev/null 2>&1 &
    windows_xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$windows_scratch/display" ] && break
        sleep 0.1
    done
    [ -s "$windows_scratch/display" ] && DISPLAY=":$(head -n 1 "$windows_scratch/display")"
}

# A fresh wine prefix in a scratch folder, and the environment that runs the build's programs
# in it: the SDK's DLLs on the search path, Qt's plug-ins, and Qt Quick on wine's OpenGL with
# the basic render loop (wine's Direct3D compiler rejects Qt's shaders, and the threaded loop
# keeps a process from ending). Exported into the caller's shell.
windows_start_prefix() { # sdk-prefix
    local sdk=$1
    windows_scratch=$(mktemp -d)
    mkdir -p "$windows_scratch/home"
    # Wine keeps its Desktop and Documents as links into $HOME: point both away from the user.
    export WINEPREFIX="$windows_scratch/prefix" HOME="$windows_scratch/home" WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=""
    windows_start_display
    export DISPLAY
    windows_outline_fonts "$windows_scratch"
    # The first start makes the prefix (about 10 s). Then the server is kept up: otherwise
    # every wine process waits for wine's services to end.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    wineserver -p </dev/null >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f </dev/null >/dev/null 2>&1 || true
    windows_movable_app_data
    WINEPATH=$(winepath -w "$sdk/bin" 2>/dev/null)
    WINEQT_PLUGIN_PATH=$(winepath -w "$sdk/plugins" 2>/dev/null)
    QML2_IMPORT_PATH=$(winepath -w "$sdk/qml" 2>/dev/null)
    export WINEPATH WINEQT_PLUGIN_PATH QML2_IMPORT_PATH
    export QSG_RHI_BACKEND=opengl QSG_RENDER_LOOP=basic
    # See tests/support/TestMain.cpp: a test process ends without its DLLs' detach, where a
    # thread-exit fault that wine swallows can leave it waiting for ever on winpthread's lock.
    export TAMSEL_TEST_EXIT_WITHOUT_DLL_DETACH=1
}

# Lets a test move this user's roaming and local application-data folders, as XDG_CONFIG_HOME
# and XDG_DATA_HOME do on Linux, and Documents: the prefix's per-user shell folders name
# variables, which Windows expands with the asking process's environment at every look-up (and
# which start as the usual folders). The tests set them (tests/support/AppDataFolders.h).
windows_movable_app_data() {
    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' profile
    TAMSEL_TEST_APPDATA=$(wine cmd /c 'echo %APPDATA%' </dev/null 2>/dev/null | tr -d '\r')
    TAMSEL_TEST_LOCALAPPDATA=$(wine cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')
    profile=$(wine cmd /c 'echo %USERPROFILE%' </dev/null 2>/dev/null | tr -d '\r')
    # Without the folders nothing is moved (and a test that would move them stops at once).
    [ -n "$TAMSEL_TEST_APPDATA" ] && [ -n "$TAMSEL_TEST_LOCALAPPDATA" ] && [ -n "$profile" ] || return 0
    TAMSEL_TEST_DOCUMENTS="$profile\Documents"
    export TAMSEL_TEST_APPDATA TAMSEL_TEST_LOCALAPPDATA TAMSEL_TEST_DOCUMENTS
    wine reg add "$key" /v AppData /t REG_EXPAND_SZ /d '%TAMSEL_TEST_APPDATA%' /f </dev/null >/dev/null 2>&1 || true
    wine reg add "$key" /v 'Local AppData' /t REG_EXPAND_SZ /d '%TAMSEL_TEST_LOCALAPPDATA%' /f </dev/null >/dev/null 2>&1 || true
    wine reg add "$key" /v Personal /t REG_EXPAND_SZ /d '%TAMSEL_TEST_DOCUMENTS%' /f </dev/null >/dev/null 2>&1 || true
}

# The fake print service from the Linux build, outside wine, for every test that needs it.
windows_start_print_service() { # linux-build
    local log="$windows_scratch/print-service.out"
    "$1/tools/fake-print-service/fake-print-service" --port 0 >"$log" 2>"$windows_scratch/print-service.err" &
    windows_service_pid=$!
    for _ in $(seq 100); do
        grep -q 'http://' "$log" 2>/dev/null && break
        sleep 0.1
    done
    TAMSEL_FAKE_PRINT_SERVICE_ORIGIN=$(grep -o 'http://[^ ]*' "$log" | head -n 1)
    export TAMSEL_FAKE_PRINT_SERVICE_ORIGIN
}

# Runs <check> with its arguments every half second until it holds, for at most <seconds>.
windows_wait() { # seconds check [args...]
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.5
    done
}

# Whether <command> with its arguments prints anything.
windows_prints() { # command [args...]
    [ -n "$("$@")" ]
}

# The tests left out of the Windows run, as one ctest pattern.
windows_pending_tests() { # root
    sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$1/scripts/windows-pending-tests.txt" | paste -sd '|'
}

# The update feed origin the test build is made with: the feed host is a build setting, so the
# update road's loopback feed gets a port of its own, kept in <out>'s cache from run to run (a
# new one rebuilds the program) unless something else listens there now. Ports are drawn below
# the system's range of ephemeral ports, from which the other tests' servers get theirs.
windows_test_feed_origin() { # out
    local kept port
    kept=$(sed -n 's/^TAMSEL_UPDATE_FEED_ORIGIN:STRING=//p' "$1/CMakeCache.txt" 2>/dev/null)
    if [[ $kept =~ ^http://127\.0\.0\.1:([0-9]+)$ ]] && ! windows_port_taken "${BASH_REMATCH[1]}"; then
        echo "$kept"
        return
    fi
    for _ in $(seq 20); do
        port=$((20000 + RANDOM % 10000))
        windows_port_taken "$port" || break
    done
    echo "http://127.0.0.1:$port"
}

windows_port_taken() { # port
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
