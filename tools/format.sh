#!/usr/bin/env bash
# Formats every C++ file of the game, its tests, tools, benchmarks and fuzz targets with
# the repository's .clang-format. With --check nothing is changed: it lists the files
# that differ and fails when there are any (the test command runs it so).
#
#   tools/format.sh           # rewrite in place
#   tools/format.sh --check   # fail on any difference
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests tools bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run -Werror "${files[@]}"
    echo "format: ${#files[@]} files clean"
else
    clang-format -i "${files[@]}"
fi
