# shellcheck shell=bash
# Sourced by the scripts that lay out the Windows build the way an installer leaves it on a
# user's computer (there is no windeployqt in a cross build):
#
#   <root>/Update.exe                 the update helper
#   <root>/current/TamSel.exe         the program, with every DLL it and its plug-ins load,
#   <root>/current/plugins/, qml/     the Qt plug-ins and QML modules it uses,
#   <root>/current/translations/      Qt's Chinese catalogues,
#   <root>/current/qt.conf            pointing Qt at those folders,
#   <root>/current/sq.version         the installed manifest (the package's .nuspec)
#
#   windows_deploy <build-windows> <sdk-prefix> <root> [version]

# The package id and the manifest's fixed values; the version comes from the build.
windows_package_id=TamSel
windows_main_exe=TamSel.exe

# Qt plug-ins the program loads: the Windows platform, the image formats and the SVG icon engine
# for its icons, TLS for HTTPS, and the Widgets style for the tray menu.
windows_qt_plugins=(platforms/qwindows.dll imageformats/qico.dll imageformats/qsvg.dll
    imageformats/qjpeg.dll imageformats/qgif.dll iconengines/qsvgicon.dll
    tls/qschannelbackend.dll tls/qcertonlybackend.dll styles/qwindowsvistastyle.dll)

# QML modules the views import (QtQuick.Controls.Basic, Templates, Layouts, Window,
# Qt5Compat.GraphicalEffects) with the modules these import in turn.
windows_qml_modules=(QtQml QtQuick/qmldir QtQuick/plugins.qmltypes QtQuick/qtquick2plugin.dll
    QtQuick/Controls/qmldir QtQuick/Controls/plugins.qmltypes QtQuick/Controls/qtquickcontrols2plugin.dll
    QtQuick/Controls/Basic QtQuick/Controls/impl QtQuick/Templates QtQuick/Layouts QtQuick/Window
    Qt5Compat/GraphicalEffects)

# The DLLs a Windows binary imports by name, lower-cased.
windows_imports() { # binary
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]'
}

# Copies into <folder> every DLL of the SDK that the binaries there (and below) need, following
# the DLLs' own imports. System DLLs are not in the SDK and are left alone.
windows_copy_dlls() { # sdk-prefix folder
    local sdk=$1 folder=$2 queue=() binary name file
    declare -A available=() seen=()
    for file in "$sdk"/bin/*.dll; do
        name=$(basename "$file")
        available[${name,,}]=$file
    done
    mapfile -t queue < <(find "$folder" -iname '*.exe' -o -iname '*.dll')
    while [ ${#queue[@]} -gt 0 ]; do
        binary=${queue[0]}
        queue=("${queue[@]:1}")
        for name in $(windows_imports "$binary"); do
            [ -n "${seen[$name]:-}" ] && continue
            seen[$name]=1
            file=${available[$name]:-}
            [ -z "$file" ] && continue
            cp "$file" "$folder/"
            queue+=("$folder/$(basename "$file")")
        done
    done
}

# The installed manifest, in the shape the packer writes it (the package's .nuspec).
windows_manifest() { # version
    cat <<EOF
<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://schemas.microsoft.com/packaging/2010/07/nuspec.xsd">
<metadata>
<id>$windows_package_id</id>
<title>岚锐泊川</title>
<description>岚锐泊川打印客户端</description>
<authors>Corvane</authors>
<version>$1</version>
<channel>win</channel>
<mainExe>$windows_main_exe</mainExe>
<os>win</os>
<rid>win-x64</rid>
<shortcutLocations>Desktop,StartMenuRoot</shortcutLocations>
<shortcutAmuid>velopack.$windows_package_id</shortcutAmuid>
<machineArchitecture>x64</machineArchitecture>
</metadata>
</package>
EOF
}

# The version the build was configured with (the project's VERSION).
windows_build_version() { # build-windows
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

windows_deploy() { # build-windows sdk-prefix root [version]
    local build=$1 sdk=$2 root=$3 version=${4:-} current="$3/current" entry
    [ -n "$version" ] || version=$(windows_build_version "$build")
    rm -rf "$root"
    mkdir -p "$current/plugins" "$current/qml" "$current/translations"
    # Without their debugging information, which stays in the build.
    x86_64-w64-mingw32-strip -o "$root/Update.exe" "$build/src/Updater/Update.exe"
    x86_64-w64-mingw32-strip -o "$current/$windows_main_exe" "$build/src/TamSel.Desktop/$windows_main_exe"
    for entry in "${windows_qt_plugins[@]}"; do
        mkdir -p "$current/plugins/$(dirname "$entry")"
        cp "$sdk/plugins/$entry" "$current/plugins/$entry"
    done
    for entry in "${windows_qml_modules[@]}"; do
        mkdir -p "$current/qml/$(dirname "$entry")"
        cp -r "$sdk/qml/$entry" "$current/qml/$entry"
    done
    # Qt's own catalogues are the same files on every platform; the SDK has none.
    cp /usr/share/qt6/translations/qt*_zh_CN.qm "$current/translations/"
    windows_copy_dlls "$sdk" "$current"
    printf '[Paths]\nPlugins = plugins\nQmlImports = qml\nTranslations = translations\n' >"$current/qt.conf"
    windows_manifest "$version" >"$current/sq.version"
}

# Starts the installed TamSel.exe under wine, in the prefix and on the display of
# windows_start_prefix, and does not wait (windows_client_pid); its output goes to <log>. When
# <screenshot> (a Windows path, or one relative to the working folder) is given, the program saves
# a picture of its main window there once it has drawn; the update helper's restart of the
# program inherits that wish with the rest of the environment. The working folder is current/
# unless <folder> names another.
windows_start_installed() { # root log [screenshot [folder]]
    local root=$1 log=$2 screenshot=${3:-} folder=${4:-$1/current}
    (
        # The installed copy finds its own DLLs, plug-ins and QML modules (qt.conf), not the SDK's.
        unset WINEPATH WINEQT_PLUGIN_PATH QML2_IMPORT_PATH
        export WINEQT_FORCE_STDERR_LOGGING=1 WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"
        [ -n "$screenshot" ] && export TAMSEL_SCREENSHOT="$screenshot"
        cd "$folder" && exec wine "$(winepath -w "$root/current/TamSel.exe")"
    ) </dev/null >"$log" 2>&1 &
    windows_client_pid=$!
}

# Whether the picture at <screenshot> is whole: there and no longer growing.
windows_screenshot_done() { # screenshot
    local size last
    last=$(stat -c %s "$1" 2>/dev/null) || return 1
    sleep 0.5
    size=$(stat -c %s "$1" 2>/dev/null) || return 1
    [ "$size" != 0 ] && [ "$size" = "$last" ]
}

# Starts the installed TamSel.exe (windows_start_installed) and waits up to 5 min for the
# picture of its main window. The program keeps running (windows_client_pid).
windows_show_installed() { # root screenshot log
    local screenshot=$2
    rm -f "$screenshot"
    windows_start_installed "$1" "$3" "$(winepath -w "$screenshot")"
    for _ in $(seq 1 600); do
        windows_screenshot_done "$screenshot" && return 0
        kill -0 "$windows_client_pid" 2>/dev/null || break
        sleep 0.5
    done
    [ -s "$screenshot" ]
}

windows_stop_installed() {
    if [ -n "${windows_client_pid:-}" ]; then
        kill "$windows_client_pid" 2>/dev/null || true
        wait "$windows_client_pid" 2>/dev/null || true
        windows_client_pid=""
    fi
}
