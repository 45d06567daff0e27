# Sourced by scripts/test.sh: fuzzes the DMTP frame reader and package decoders for 30 s
# when clang (with its libFuzzer runtime) is present.
fuzz_dmtp() {
    local root=$1 out="$1/build-fuzz-dmtp"
    if ! command -v clang++ >/dev/null 2>&1; then
        summary+="fuzz-dmtp: skipped (no clang)"$'\n'
        return
    fi
    mkdir -p "$out/corpus"
    python3 "$root/tests/Dmtp/fuzz/make-seeds.py" "$out/corpus"
    # shellcheck disable=SC2046
    if ! clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined \
        -I"$root/src/Dmtp" $(pkg-config --cflags Qt6Core) \
        "$root"/src/Dmtp/Codec/*.cpp "$root/tests/Dmtp/fuzz/DmtpCodecFuzzer.cpp" \
        $(pkg-config --libs Qt6Core) -o "$out/dmtp-codec-fuzzer" >"$out/build.log" 2>&1; then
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
