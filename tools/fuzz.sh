#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz/, replays every
# saved regression input, then fuzzes each target for SECONDS (default 60) from its
# seed corpus. Exits nonzero when any input crashes, leaks, hangs or trips a sanitizer.
#
#   tools/fuzz.sh [SECONDS]
#   FUZZ_JOBS=5 tools/fuzz.sh 600    # run the targets side by side (default: two at a
#                                    # time, one by one on a single core)
#   BOPFRAY_FUZZ_BUILD=/elsewhere    # another build folder
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
parallel="${FUZZ_JOBS:-$(($(nproc) > 1 ? 2 : 1))}"
build="${BOPFRAY_FUZZ_BUILD:-$root/build-fuzz}"

# Target name and the longest input worth trying (bytes): a level is 1200 bytes and
# a type file 384, images and sounds need room for real content, a settings file
# room for a few lines longer than the longest line read, a demo of a few minutes
# takes some kilobytes, a network packet is at most 320 bytes (a start; others 128), a
# discovery datagram 128.
targets=(level:4096 tileset:4096 font:65536 sprite:65536 sound:65536 settings:8192 demo:16384
    net:512 discovery:256)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DBOPFRAY_FUZZ=ON -DBOPFRAY_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz -j "$(nproc)" >/dev/null

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failed=0

# Saved crash inputs are replayed once each, without fuzzing: the fuzz build's ctest label.
if ctest --test-dir "$build" -L fuzz --output-on-failure >"$build/regress.log" 2>&1; then
    echo "regressions: $(grep -c 'Passed' "$build/regress.log") targets pass"
else
    echo "regressions: FAILED (see $build/regress.log)"
    tail -n 40 "$build/regress.log"
    failed=1
fi

fuzzone() {
    local name="$1" maxlen="$2"
    local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name/"
    mkdir -p "$corpus" "$artifacts"
    cp -n "$build/fuzz/seeds/$name"/* "$corpus"/
    "$build/fuzz/fuzz_$name" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -max_len="$maxlen" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts" \
        >"$build/fuzz-$name.log" 2>&1
}

pids=()
names=()
for entry in "${targets[@]}"; do
    name="${entry%%:*}"
    fuzzone "$name" "${entry##*:}" &
    pids+=($!)
    names+=("$name")
    # Keep at most $parallel fuzzers running.
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
done

for i in "${!pids[@]}"; do
    name="${names[$i]}"
    log="$build/fuzz-$name.log"
    status=0
    wait "${pids[$i]}" || status=$?
    last="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
    runs="$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)"
    if [ "$status" -eq 0 ]; then
        echo "fuzz $name: ok, ${runs:-?} runs in ${seconds} s; ${last}"
    else
        echo "fuzz $name: FAILED (status $status, see $log)"
        grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -n 10 || true
        failed=1
    fi
done
exit "$failed"
