#!/usr/bin/env bash
# Installs what building and playing need, builds the game and its data (without the
# tests), and starts it in its data folder. Arguments go to the game, e.g. --scale 2.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j "$(nproc)"
cd build/data
exec ../bopfray "$@"
