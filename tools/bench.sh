#!/usr/bin/env bash
# Builds the Release benchmark build in build-bench/, runs the frame benchmarks in the
# data directory and the whole-game measurements in a private X server, and prints
# every figure with its target and PASS or MISS. Exits nonzero when a target is missed.
#
#   tools/bench.sh
#   BOPFRAY_BENCH_BUILD=/elsewhere tools/bench.sh    # another build folder
#   BOPFRAY_BENCH_BASELINE=main tools/bench.sh       # also measure an older commit,
#                                                    # old and new alternating
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BOPFRAY_BENCH_BUILD:-$root/build-bench}"

cmake -S "$root" -B "$build" -DBOPFRAY_BENCH=ON -DBOPFRAY_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench -j "$(nproc)" >/dev/null

# The level ring scans maps/ before main runs, so the benchmark starts in the data folder.
(cd "$build/data" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/bench/bopfray_bench" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.5 --benchmark_out="$build/bench-frames.json" \
    --benchmark_out_format=json >"$build/bench-frames.log" 2>&1) || {
    echo "bopfray_bench failed; see $build/bench-frames.log"
    tail -n 20 "$build/bench-frames.log"
    exit 1
}

# Every game sound played through the disk audio driver: pitch and length.
(cd "$build/data" && "$build/bench/bopfray_soundcheck" >"$build/soundcheck.json" \
    2>"$build/soundcheck.log") || true

# An older commit, built from its own sources in a folder of its own.
baseline=()
if [ -n "${BOPFRAY_BENCH_BASELINE:-}" ]; then
    base="$build-baseline"
    rm -rf "$base/src" && mkdir -p "$base/src"
    git -C "$root" archive "$BOPFRAY_BENCH_BASELINE" | tar -x -C "$base/src"
    cmake -S "$base/src" -B "$base/build" -DBOPFRAY_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$base/build" --target bopfray data -j 4 >/dev/null
    baseline=(--baseline-binary "$base/build/bopfray" --baseline-data "$base/build/data")
fi

exec /usr/bin/python3 "$root/bench/gamebench.py" --frames "$build/bench-frames.json" \
    --binary "$build/bopfray" --data "$build/data" \
    --flipstamp "$build/bench/libflipstamp.so" --soundcheck "$build/soundcheck.json" \
    --shots "$build/shots" "${baseline[@]}"
