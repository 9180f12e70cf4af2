#!/usr/bin/env bash
# The browser build: installs Debian's emscripten and chromium (install-deps.sh web),
# makes the data (and the native game the test compares with) in a native build of the
# same tree, then builds build-web/ with emcmake: bopfray.html with its .js, .wasm and
# .data.
#
#   tools/web.sh           # build build-web/
#   tools/web.sh --serve   # build, then serve it on http://127.0.0.1:8000/bopfray.html
#
# WEB_HOST_BUILD names the native build whose data is used (default build-web-host;
# tools/test.sh passes its own build). Emscripten's system libraries come prebuilt in
# Debian's package (its cache, which it keeps frozen), so no run builds them; a cache
# of one's own (EM_CACHE) is filled on its first run and kept from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=false
case "${1:-}" in
"") ;;
--serve) serve=true ;;
*)
    echo "usage: tools/web.sh [--serve]" >&2
    exit 2
    ;;
esac
bash tools/install-deps.sh web
jobs=${WEB_JOBS:-$(nproc)}
host=${WEB_HOST_BUILD:-build-web-host}

# Debian's emscripten finds its JavaScript modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ -n "${EM_CACHE:-}" ]; then
    mkdir -p "$EM_CACHE"
    export EM_FROZEN_CACHE= # empty: off (any other text reads as on)
fi

if [ ! -f "$host/CMakeCache.txt" ]; then
    cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$host" -j "$jobs" --target data bopfray # the data, and the game the test compares with

emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DBOPFRAY_WEB_DATA="$(realpath "$host")/data" >/dev/null
cmake --build build-web -j "$jobs"
ls -l build-web/bopfray.html build-web/bopfray.js build-web/bopfray.wasm build-web/bopfray.data

if $serve; then
    echo "serving http://127.0.0.1:8000/bopfray.html (Ctrl-C stops)"
    exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web
fi
