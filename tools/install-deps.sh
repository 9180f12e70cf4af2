#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Bopfray need.
# Safe to run again: packages already installed are skipped.
set -euo pipefail

packages=(
    cmake g++ pkg-config make
    libsdl1.2-compat-dev libsdl-mixer1.2-dev libmpg123-dev
    libgtest-dev libbenchmark-dev
    libmp3lame-dev libespeak-ng-dev
    clang libclang-rt-14-dev clang-format
    xvfb xdotool imagemagick python3 python3-xlib lame
)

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
