#!/usr/bin/env bash
# Sets up a Debian machine for the card, builds it and runs it or its tests.
#
#   tools/build.sh run    installs what is missing, builds, starts festcard-open
#   tools/build.sh test   installs what is missing, builds, runs every test
#                         (each program's start-up and close under valgrind too)
#   tools/build.sh asan   the same, built with AddressSanitizer and
#                         UndefinedBehaviorSanitizer (asan preset, in build-asan/)
#   tools/build.sh fuzz   builds the JPEG decoder's libFuzzer target with clang-14
#                         and fuzzes it for FESTCARD_FUZZ_SECONDS (default 60;
#                         fuzz preset, in build-fuzz/)
set -euo pipefail

mode=${1:-}
case "$mode" in
run | test | asan | fuzz) ;;
*)
    echo "usage: $0 run|test|asan|fuzz" >&2
    exit 2
    ;;
esac

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Beyond what building the card needs (tools/install_packages.sh knows that).
packages=()
if [ "$mode" = test ] || [ "$mode" = asan ]; then
    packages+=(python3 python3-pil binutils-mingw-w64-x86-64 desktop-file-utils appstream dpkg-dev file lintian)
    packages+=(xvfb xauth xdotool x11-utils imagemagick xclip)
    packages+=(dbus-daemon dbus-bin at-spi2-core python3-pyatspi)
fi
if [ "$mode" = test ]; then
    packages+=(valgrind)
fi
if [ "$mode" = fuzz ]; then
    packages+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
fi

"$top/tools/install_packages.sh" "${packages[@]}"

# Each mode is a preset of CMakePresets.json: configure, build, test.
case "$mode" in
run | test) preset=default ;;
*) preset=$mode ;;
esac
cd "$top"
if [ "$mode" = fuzz ]; then
    cmake --preset fuzz -DFESTCARD_FUZZ_SECONDS="${FESTCARD_FUZZ_SECONDS:-60}"
else
    cmake --preset "$preset"
fi
cmake --build --preset "$preset"

if [ "$mode" = run ]; then
    exec build/app/festcard-open
fi
# The asan test preset leaves out the valgrind tests, which cannot run
# sanitized programs; the fuzz one runs only the fuzzer.
exec ctest --preset "$preset" -j "$(nproc)"
