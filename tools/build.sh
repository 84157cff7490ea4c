#!/usr/bin/env bash
# Sets up a Debian machine for the card, builds it and runs it or its tests.
#
#   tools/build.sh run    installs what is missing, builds, starts festcard-open
#   tools/build.sh test   installs what is missing, builds, runs every test
set -euo pipefail

mode=${1:-}
case "$mode" in
run | test) ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FESTCARD_BUILD_DIR:-$top/build}

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-tools-dev qt6-qpa-plugins
    libjpeg62-turbo-dev libsodium-dev fonts-dejavu-core
)
if [ "$mode" = test ]; then
    packages+=(python3 binutils-mingw-w64-x86-64)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]}"
    sudo=()
    [ "$(id -u)" = 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

cmake -S "$top" -B "$build" -G Ninja
cmake --build "$build"

if [ "$mode" = run ]; then
    exec "$build/app/festcard-open"
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
