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
bash "$root/tools/install-deps.sh" bench

cmake -S "$root" -B "$build" -DBOPFRAY_BENCH=ON -DBOPFRAY_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench playsim hudshots bopfray_netpeer -j "$(nproc)" >/dev/null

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

# One rollback of depth 8 counted by callgrind (instructions do not depend on the load of
# the machine), and the heap allocations of a snapshot's save and restore.
rollback=PASS
rollbackout="$build/rollback.callgrind"
(cd "$build/data" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind --tool=callgrind \
    --toggle-collect=onerollback --callgrind-out-file="$rollbackout" \
    "$build/bench/bopfray_rollbackcost" 2>"$build/rollback.log") || rollback=MISS
rollbackir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$rollbackout" 2>/dev/null)
rollbackir=${rollbackir:-0}
echo "one rollback of depth 8: $rollbackir instructions (target 60000)"
[ "$rollbackir" -gt 0 ] && [ "$rollbackir" -le 60000 ] || rollback=MISS
grep '^heap allocations' "$build/rollback.log" || true
grep -q '^heap allocations: save 0, restore 0$' "$build/rollback.log" || rollback=MISS
echo "rollback cost: $rollback"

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

# How every level plays: 20 seeds x 180 s of four computer players each, then the
# endgames of 2 and 3 players; the test suite runs only a short sweep.
playable=PASS
(cd "$build/data" && "$build/tools/playsim/playsim" --check --seeds 20 --seconds 180) || playable=MISS
(cd "$build/data" && "$build/tools/playsim/playsim" --endgame --seeds 20)
(cd "$build/data" && "$build/tools/playsim/playsim" --endgame --smart --seeds 20)
echo "playability of every level: $playable"
# The HUD text's contrast on every level; the pictures stay in build-bench/hudshots.
hud=PASS
(cd "$build/data" && "$build/tools/playsim/hudshots" "$build/hudshots") || hud=MISS
# The sound mix of a busy match recorded through SDL's disk audio driver: no clipping.
mix=PASS
/usr/bin/python3 "$root/bench/mixcheck.py" --binary "$build/bopfray" --data "$build/data" \
    --seconds 60 || mix=MISS
# Online play on loopback: 2, 3 and 4 machines through a relay that adds delay, jitter
# and loss (a good, a fair and the worst home link played on), 10,000 frames a case at
# the match's pace, the cases side by side (about three minutes); the table stays in
# build-bench/netbed-table.txt. Beside them, 2 machines on the good link whose joiner's
# link goes dark at frame 600 for 2, 5 and 9 s (waited out, the match goes on in step)
# and for 12 s (dropped as lost, with the line on each side).
netbed=PASS
/usr/bin/python3 "$root/tools/netpeer/testbed.py" --peer "$build/tools/netpeer/bopfray_netpeer" \
    --data "$build/data" --frames 10000 --profiles 50:10:0.02,100:20:0.05,150:40:0.10 \
    --outage 1:600:2,1:600:5,1:600:9,1:600:12 --outage-machines 2 \
    --selfcheck --table "$build/netbed-table.txt" || netbed=MISS
echo "online play on loopback, every machine in step: $netbed"
status=0
/usr/bin/python3 "$root/bench/gamebench.py" --frames "$build/bench-frames.json" \
    --binary "$build/bopfray" --data "$build/data" \
    --flipstamp "$build/bench/libflipstamp.so" --soundcheck "$build/soundcheck.json" \
    --shots "$build/shots" --startfloor "$build/bench/bopfray_startfloor" \
    "${baseline[@]}" || status=$?
[ "$playable" = PASS ] || status=1
[ "$mix" = PASS ] || status=1
[ "$hud" = PASS ] || status=1
[ "$netbed" = PASS ] || status=1
exit "$status"
