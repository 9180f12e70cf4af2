#!/usr/bin/env bash
# Rewrites the golden demos in tests/demos/ (one per game mode) and their expected
# checksums, after an intended change to the match, its levels or its data. Builds
# what it needs from scratch in build-demos/, records every demo unattended (computer
# players and scripted players), then replays each with --timedemo as CI does.
#
#   tools/regen-demos.sh
#   BOPFRAY_DEMO_BUILD=build tools/regen-demos.sh    # reuse another build folder
#   BOPFRAY_JOBS=4 tools/regen-demos.sh              # fewer build jobs
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BOPFRAY_DEMO_BUILD:-$root/build-demos}"
build="$(mkdir -p "$build" && cd "$build" && pwd)"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bopfray bopfray_demogen data -j "${BOPFRAY_JOBS:-$(nproc)}" >/dev/null

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
if ! (cd "$build/data" && "$build/tools/demogen/bopfray_demogen" "$out" >"$out/log" 2>&1); then
    echo "regen-demos: recording failed; the end of its log:"
    tail -n 20 "$out/log"
    exit 1
fi
rm -f "$root"/tests/demos/*.bfd
cp "$out"/*.bfd "$out/expected.txt" "$root/tests/demos/"

/usr/bin/python3 "$root/tests/demos/check.py" "$build/bopfray" "$build/data" "$root/tests/demos"
echo "regen-demos: tests/demos/ rewritten; commit the .bfd files and expected.txt together"
