#!/usr/bin/env bash
# Installs what building and playing need, builds the game and its data, and starts it
# in its data folder. Arguments go to the game, e.g. --scale 2.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh play
# A new build folder leaves the tests out (they need packages playing does not); one the
# test command has made keeps them.
testing=()
[ -f build/CMakeCache.txt ] || testing=(-DBUILD_TESTING=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" >/dev/null
cmake --build build -j "$(nproc)"
cd build/data
exec ../bopfray "$@"
