#!/usr/bin/env bash
# Installs the Debian packages Bopfray needs. Safe to run again: packages already
# installed are skipped.
#
#   tools/install-deps.sh play    # what building and playing need (tools/play.sh)
#   tools/install-deps.sh         # that and what the tests need (tools/test.sh)
#   tools/install-deps.sh bench   # that and what the benchmarks need (tools/bench.sh)
#   tools/install-deps.sh web     # what building and playing need, and the browser build
#                                 # and its test (tools/web.sh, tests/web)
set -euo pipefail

# Building the game and its data, and playing it.
play_packages=(
    cmake g++ pkg-config make
    libsdl1.2-compat-dev libsdl-mixer1.2-dev libmpg123-dev
    libmp3lame-dev libespeak-ng-dev libpng-dev libvorbis-dev
    libenet-dev
)
# The unit and whole-game tests, the sanitizer and fuzz builds, the benchmarks, and
# the checks of the installed files and the Debian package.
test_packages=(
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    xvfb xdotool imagemagick python3 python3-xlib lame
    desktop-file-utils appstream man-db dpkg-dev lintian
)
# The benchmarks' measuring of the recorded sound mix and the rollback's instructions.
bench_packages=(sox valgrind)
# The browser build (emscripten) and its test in a headless browser, which compares the
# page's pictures with the native game's in a private X server.
web_packages=(emscripten chromium python3-websocket xvfb xdotool imagemagick python3-xlib)

case "${1:-test}" in
play) packages=("${play_packages[@]}") ;;
test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
bench) packages=("${play_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
web) packages=("${play_packages[@]}" "${web_packages[@]}") ;;
*)
    echo "usage: tools/install-deps.sh [play|test|bench|web]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
