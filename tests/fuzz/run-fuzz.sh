#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build/fuzz and runs each for a short while on a copy of its seeds.
#   tests/fuzz/run-fuzz.sh [SECONDS]   (default 30 per target)
# Exits non-zero when a target finds a crash, a leak, a broken round trip, a mix outside its
# rules, or a picture that takes too long or too much memory; the input that did it is left in
# build/fuzz/artifacts/.
set -euo pipefail

seconds="${1:-30}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build/fuzz"
cxx="$(command -v clang++-14 || command -v clang++)"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build"
mkdir -p "$build/artifacts"

run() {
    local target="$1" seeds="$2"
    local corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    cp -n "$here/seeds/$seeds"/* "$corpus"/
    shift 2
    for extra in "$@"; do
        cp -n "$extra" "$corpus"/
    done
    echo "== $target, ${seconds}s"
    local log="$build/$target.log" result=0
    # shellcheck disable=SC2086  # LIMITS holds separate options
    "$build/$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 ${LIMITS:-} \
        -artifact_prefix="$build/artifacts/$target-" "$corpus" >"$log" 2>&1 || result=$?
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Done)' "$log" || true
    if [ "$result" -ne 0 ]; then
        echo "$target failed (exit $result); full output in $log"
    fi
    return "$result"
}

status=0
run fuzz_regiondata regiondata || status=1
run fuzz_storedproperty storedproperty "$root/resources/splash/ShapedForm1.Mask2" || status=1
run fuzz_mix mix || status=1
run fuzz_palettereader palettereader || status=1
# An archive may claim any size: each input must finish within 10 s and 1 GB.
LIMITS="-timeout=10 -rss_limit_mb=1024" run fuzz_palettecontainers palettecontainers || status=1
# A picture may claim any size: each input must finish within 10 s and 1 GB.
LIMITS="-timeout=10 -rss_limit_mb=1024" run fuzz_picture picture || status=1
exit "$status"
