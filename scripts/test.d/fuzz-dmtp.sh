# Sourced by scripts/test.sh: fuzzes, for 30 s, the DMTP frame reader and package decoders and
# one client-side session with its file-transfer feature and scan-file plug-in, when clang
# (with its libFuzzer runtime) is present.
fuzz_dmtp() {
    local root=$1 out="$1/build-fuzz-dmtp"
    if ! command -v clang++ >/dev/null 2>&1; then
        summary+="fuzz-dmtp: skipped (no clang)"$'\n'
        return
    fi
    mkdir -p "$out/corpus" "$out/moc"
    python3 "$root/tests/Dmtp/fuzz/make-seeds.py" "$out/corpus"
    local moc
    moc="$(pkg-config --variable=libexecdir Qt6Core)/moc"
    local sources=("$root"/src/Dmtp/Codec/*.cpp "$root"/src/Dmtp/Client/*.cpp "$root"/src/Dmtp/FileTransfer/*.cpp
                   "$root"/src/Dmtp/Logging/*.cpp "$root"/src/TamSel/Scan/*.cpp "$root"/src/Platform/common/*.cpp "$root"/src/Platform/posix/*.cpp
                   "$root/tests/Dmtp/fuzz/DmtpCodecFuzzer.cpp")
    local header headers
    mapfile -t headers < <(grep -l Q_OBJECT "$root"/src/Dmtp/*/*.h "$root"/src/TamSel/Scan/*.h)
    for header in "${headers[@]}"; do
        "$moc" "$header" -o "$out/moc/moc_$(basename "$header" .h).cpp" || { summary+="fuzz-dmtp: moc failed"$'\n'; status=1; return; }
        sources+=("$out/moc/moc_$(basename "$header" .h).cpp")
    done
    # shellcheck disable=SC2046
    if ! clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined \
        -I"$root/src/Dmtp" -I"$root/src/TamSel/Scan" -I"$root/src/Platform" $(pkg-config --cflags Qt6Core Qt6Network) \
        "${sources[@]}" $(pkg-config --libs Qt6Core Qt6Network) -pthread -o "$out/dmtp-codec-fuzzer" >"$out/build.log" 2>&1; then
        cat "$out/build.log"
        summary+="fuzz-dmtp: build failed"$'\n'
        status=1
        return
    fi
    if (cd "$out" && ASAN_OPTIONS=detect_leaks=0 ./dmtp-codec-fuzzer -max_total_time=30 -max_len=4096 \
            -print_final_stats=1 corpus >"$out/fuzz.log" 2>&1); then
        summary+="fuzz-dmtp: no crash in 30 s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz.log" | grep -o '[0-9]*$') runs)"$'\n'
    else
        tail -n 40 "$out/fuzz.log"
        summary+="fuzz-dmtp: CRASH (see $out/fuzz.log)"$'\n'
        status=1
    fi
}
fuzz_dmtp "$root"
