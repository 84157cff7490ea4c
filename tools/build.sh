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
#   tools/build.sh portable  builds festcard-open and festcard-locked for
#                         Linux x86_64 as one program file each, with a static
#                         Qt built from Debian's source (cached outside the
#                         tree; portable preset, in build-portable/), and packs
#                         each into a tarball in build-portable/portable/;
#                         `test` does this too and runs their tests, in minimal
#                         roots of Debian 12, 13 and unstable among them.
#                         Further arguments go to CMake when it configures, and
#                         FESTCARD_PORTABLE_BUILD_DIR sets the build folder
#   tools/build.sh fuzz   builds the JPEG decoder's libFuzzer target with clang-14
#                         and fuzzes it for FESTCARD_FUZZ_SECONDS (default 60;
#                         fuzz preset, in build-fuzz/)
set -euo pipefail

mode=${1:-}
case "$mode" in
run | test | asan | fuzz | windows | portable | makefiles) ;;
*)
    echo "usage: $0 run|test|asan|fuzz|windows|portable|makefiles" >&2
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
if [ "$mode" = test ] || [ "$mode" = portable ]; then
    # The static Qt's build: the X11 and xcb-util libraries' headers and
    # static archives, AT-SPI's headers for the accessibility bridge.
    packages+=(libx11-dev libx11-xcb-dev libxcb1-dev libxcb-icccm4-dev libxcb-image0-dev libxcb-keysyms1-dev
        libxcb-render-util0-dev libxcb-util-dev libxcb-randr0-dev libxcb-render0-dev libxcb-shape0-dev
        libxcb-shm0-dev libxcb-sync-dev libxcb-xfixes0-dev libxcb-xinput-dev libxcb-xkb-dev
        libxkbcommon-dev libxkbcommon-x11-dev libfontconfig-dev libfreetype-dev zlib1g-dev libatspi2.0-dev
        dpkg-dev perl python3)
fi
if [ "$mode" = test ]; then
    # The portable programs' tests make minimal Debian roots.
    packages+=(mmdebstrap)
fi
if [ "$mode" = fuzz ]; then
    packages+=(clang-14 libclang-rt-14-dev libfuzzer-14-dev)
fi

"$top/tools/install_packages.sh" "${packages[@]}"

# configured_otherwise BUILD LINE...: whether BUILD was configured, but its
# cache lacks one of these exact lines. Libraries of other settings are
# other prefixes: CMake is then to find them afresh (--fresh), not keep the
# packages and libraries it found before.
configured_otherwise() {
    local cache=$1/CMakeCache.txt line
    [ -f "$cache" ] || return 1
    for line in "${@:2}"; do
        grep -qxF -- "$line" "$cache" || return 0
    done
    return 1
}

# The Windows programs: their libraries come from the cache (built on first
# use), the programs into build-windows/, each program's folder zipped there.
windows_build=${FESTCARD_WINDOWS_BUILD_DIR:-$top/build-windows}
build_windows() {
    local prefixes host_cmake qt fresh=()
    prefixes=$("$top/tools/windows/dependencies.sh" | paste -sd ';')
    for qt in ${prefixes//;/ }; do
        [ ! -d "$qt/lib/cmake/Qt6" ] || break
    done
    if configured_otherwise "$windows_build" "FESTCARD_WINDOWS_PREFIX:STRING=$prefixes" \
        "Qt6_DIR:PATH=$qt/lib/cmake/Qt6"; then
        fresh=(--fresh)
    fi
    # Debian's own Qt tools (moc, rcc) serve the cross build.
    host_cmake=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep '/Qt6/Qt6Config.cmake$')")")
    (cd "$top" && cmake --preset windows -B "$windows_build" "${fresh[@]}" "$@" -DFESTCARD_WINDOWS_PREFIX="$prefixes" \
        -DCMAKE_PREFIX_PATH="$prefixes" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake")
    cmake --build "$windows_build"
}
if [ "$mode" = windows ]; then
    build_windows "${@:2}"
    exit 0
fi

# The portable programs: Qt from the cache (built on first use), the programs
# and their tarballs into build-portable/.
portable_build=${FESTCARD_PORTABLE_BUILD_DIR:-$top/build-portable}
build_portable() {
    local qt fresh=()
    qt=$("$top/tools/portable/dependencies.sh")
    if configured_otherwise "$portable_build" "Qt6_DIR:PATH=$qt/lib/cmake/Qt6"; then
        fresh=(--fresh)
    fi
    (cd "$top" && cmake --preset portable -B "$portable_build" "${fresh[@]}" "$@" -DCMAKE_PREFIX_PATH="$qt")
    # Qt's resource compiler writes each file's date into the program, and the
    # icon's frames are made anew by each build: one date for all, the last
    # commit's (the tarballs' entries have it too), so that the same tree
    # gives the same program. (rcc reads 0 as no date given.)
    SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || echo 1)} \
        cmake --build "$portable_build"
}
if [ "$mode" = portable ]; then
    build_portable "${@:2}"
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
        # The tests labelled windows run the Windows programs under Wine,
        # those labelled portable check the portable programs.
        build_windows
        build_portable
        cmake --preset "$preset" "${wayland[@]}" -DFESTCARD_WINDOWS_BUILD_DIR="$windows_build" \
            -DFESTCARD_PORTABLE_BUILD_DIR="$portable_build"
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
