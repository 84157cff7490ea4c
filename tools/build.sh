#!/usr/bin/env bash
# Sets up a Debian machine for the card, builds it and runs it or its tests.
#
#   tools/build.sh run    installs what is missing, builds, starts festcard-open
#   tools/build.sh test   installs what is missing, builds, runs every test
#                         (each program's start-up and close under valgrind too)
#   tools/build.sh asan   the same, built with AddressSanitizer and
#                         UndefinedBehaviorSanitizer (asan preset, in build-asan/)
#   tools/build.sh windows  cross-builds festcard-open.exe and festcard-locked.exe
#                         with MinGW-w64 against Qt, libjpeg-turbo and libsodium
#                         built from Debian's sources (cached outside the tree;
#                         windows preset, in build-windows/), and zips each
#                         program's folder; `test` does this too and runs the
#                         Windows programs' tests under Wine. Further
#                         arguments go to CMake when it configures, and
#                         FESTCARD_WINDOWS_BUILD_DIR sets the build folder
#                         (tools/make_card.sh builds a card of one's own so)
#   tools/build.sh makefiles  configures and builds the default build with
#                         CMake's Unix Makefiles generator, as packagers
#                         build (makefiles preset, in build-make/), no tests
#   tools/build.sh fuzz   builds the JPEG decoder's libFuzzer target with clang-14
#                         and fuzzes it for FESTCARD_FUZZ_SECONDS (default 60;
#                         fuzz preset, in build-fuzz/)
set -euo pipefail

mode=${1:-}
case "$mode" in
run | test | asan | fuzz | windows | makefiles) ;;
*)
    echo "usage: $0 run|test|asan|fuzz|windows|makefiles" >&2
    exit 2
    ;;
esac

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Beyond what building the card needs (tools/install_packages.sh knows that).
packages=()
if [ "$mode" = test ] || [ "$mode" = asan ] || [ "$mode" = makefiles ]; then
    packages+=(python3 python3-pil binutils-mingw-w64-x86-64 desktop-file-utils appstream dpkg-dev file lintian groff-base)
    packages+=(xvfb xauth xdotool x11-utils imagemagick xclip)
    # dbus-x11's dbus-launch, as many desktops have it: a program of the
    # tests that missed the bus its test gave it would launch one of its own.
    packages+=(dbus-daemon dbus-bin dbus-x11 at-spi2-core python3-pyatspi)
    packages+=(openbox icewm wmctrl weston qt6-wayland)
    # The screen-reader tests: Orca, speech-dispatcher (speaking into a file) and metacity.
    packages+=(orca speech-dispatcher metacity)
fi
if [ "$mode" = test ]; then
    packages+=(valgrind)
fi
if [ "$mode" = test ] || [ "$mode" = windows ]; then
    packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
    packages+=(wine wine64 nasm autoconf automake libtool make dpkg-dev zip icoutils python3)
fi
if [ "$mode" = fuzz ]; then
    packages+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
fi

"$top/tools/install_packages.sh" "${packages[@]}"

# The Windows programs: their libraries come from the cache (built on first
# use), the programs into build-windows/, each program's folder zipped there.
windows_build=${FESTCARD_WINDOWS_BUILD_DIR:-$top/build-windows}
build_windows() {
    local prefixes host_cmake
    prefixes=$("$top/tools/windows/dependencies.sh" | paste -sd ';')
    # Debian's own Qt tools (moc, rcc) serve the cross build.
    host_cmake=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep '/Qt6/Qt6Config.cmake$')")")
    (cd "$top" && cmake --preset windows -B "$windows_build" "$@" -DFESTCARD_WINDOWS_PREFIX="$prefixes" \
        -DCMAKE_PREFIX_PATH="$prefixes" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake")
    cmake --build "$windows_build"
}
if [ "$mode" = windows ]; then
    build_windows "${@:2}"
    exit 0
fi

# Each mode is a preset of CMakePresets.json: configure, build, test.
case "$mode" in
run | test) preset=default ;;
*) preset=$mode ;;
esac
cd "$top"
if [ "$mode" = fuzz ]; then
    cmake --preset fuzz -DFESTCARD_FUZZ_SECONDS="${FESTCARD_FUZZ_SECONDS:-60}"
else
    # The programs' Wayland title bar is built against Qt Wayland's source.
    wayland=(-DFESTCARD_QTWAYLAND_SOURCE="$("$top/tools/qtwayland_source.sh")")
    if [ "$mode" = test ]; then
        # The tests labelled windows run the Windows programs under Wine.
        build_windows
        cmake --preset "$preset" "${wayland[@]}" -DFESTCARD_WINDOWS_BUILD_DIR="$windows_build"
    else
        cmake --preset "$preset" "${wayland[@]}"
    fi
fi
cmake --build --preset "$preset" -j "$(nproc)"

if [ "$mode" = run ]; then
    exec build/app/festcard-open
fi
if [ "$mode" = makefiles ]; then
    exit 0
fi
# The asan test preset leaves out the valgrind tests, which cannot run
# sanitized programs; the fuzz one runs only the fuzzer.
exec ctest --preset "$preset" -j "$(nproc)"
