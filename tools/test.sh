#!/usr/bin/env bash
# Installs what is missing, checks the format, builds everything and runs every test:
#   0. every C++ file as clang-format writes it (tools/format.sh --check);
#   1. the normal build: unit tests, the soak and the whole-game tests under Xvfb;
#   2. the same code built with the address and undefined-behaviour sanitizers:
#      unit tests, the soak, the broken-data sweep and the hostile-machine cases of
#      the real binary;
#   3. every fuzz target for a bounded time (FUZZ_SECONDS each, default 20);
#   4. the Debian package as a packager builds it, checked by lintian;
#   5. the browser build in headless chromium (ctest -L web), where emscripten is
#      installed or can be installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test
jobs=$(nproc)

echo "== format"
bash tools/format.sh --check

echo "== normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -E '^game\.sweep'

echo "== sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DBOPFRAY_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
# Full stacks on every allocation, so the one SDL leak can be matched by its caller.
export ASAN_OPTIONS="fast_unwind_on_malloc=0:detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^game\.'
ctest --test-dir build-asan --output-on-failure -j "$jobs" -R '^game\.(sweep|hostile)'
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

echo "== fuzzing"
bash tools/fuzz.sh "${FUZZ_SECONDS:-20}"

echo "== package"
# Debian's hardening flags, a Release build without tests, then lintian with every tag
# shown: an error, a warning or any hardening tag fails the run.
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DBOPFRAY_PACKAGE_HARDENING=ON >/dev/null
cmake --build build-pkg -j "$jobs"
rm -f build-pkg/bopfray_*.deb
(cd build-pkg && cpack -G DEB >/dev/null)
report=$(lintian -I -E --pedantic --fail-on error,warning build-pkg/bopfray_*.deb) ||
    { echo "$report"; echo "lintian: errors or warnings" >&2; exit 1; }
if [ -n "$report" ]; then echo "$report"; fi
if grep -q ' hardening-' <<<"$report"; then
    echo "lintian: the binary lacks a hardening feature" >&2
    exit 1
fi

echo "== web"
# The browser build takes its data from the normal build above. Only where Debian's
# emscripten can be had: a machine without it skips the stage and says so.
if command -v emcc >/dev/null || apt-cache show emscripten >/dev/null 2>&1; then
    bash tools/install-deps.sh web
    WEB_HOST_BUILD=build bash tools/web.sh
    # Verbose: the stage shows each demo's checksum in the browser and what the keys did.
    ctest --test-dir build-web --output-on-failure -V -j "$jobs" -L web
else
    echo "web: no emscripten to be had here, the browser build is not tested"
fi
