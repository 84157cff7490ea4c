#!/usr/bin/env bash
# Builds the card's libraries for 64-bit Windows from Debian's own source
# packages, with Debian's MinGW-w64: Qt (Core, Gui, Widgets, the windows
# platform plugin, the windowsvista style), libjpeg-turbo and libsodium.
#
#   tools/windows/dependencies.sh     prints the install prefixes, one a line
#   tools/windows/dependencies.sh --ready   succeeds when all are in the cache
#                                     already (the cross-build is set up),
#                                     building nothing
#
# Each library goes into a prefix of its own under the cache
# (FESTCARD_WINDOWS_CACHE, default ${XDG_CACHE_HOME:-~/.cache}/festcard/windows),
# named after its source version and a digest of its build settings, the
# compiler and the toolchain file, with its source package's licence notices
# for the programs' folders to ship (tools/dependency_builds.sh).
# Expects the packages tools/build.sh installs for its windows mode.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${FESTCARD_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/festcard/windows}
toolchain=$top/cmake/mingw-w64-x86_64.cmake
host=x86_64-w64-mingw32
jobs=${FESTCARD_JOBS:-$(nproc)}
unpacked=$cache/unpacked
builds=windows
# shellcheck source=tools/dependency_builds.sh
source "$top/tools/dependency_builds.sh"

# The settings of each build. They are part of the cache key.
qt_cmake_dir=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep '/Qt6/Qt6Config.cmake$')")")
# Qt is built static, so that each card is one .exe: what a card uses of it
# is linked in, with the windows platform plugin and the windowsvista style.
qt_flags=(
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DFEATURE_optimize_size=ON
    # Relocatable, as the shared build is by default: a static one would
    # otherwise write its install prefix, a folder of this machine, into
    # every program.
    -DFEATURE_relocatable=ON
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$qt_cmake_dir"
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    # What 6.4.2 cannot build with MinGW here; wintab is not in Debian's tarball.
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_direct2d=OFF
    -DFEATURE_directwrite3=OFF -DFEATURE_tabletevent=OFF
    # What the card does not use.
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_testlib=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_dbus=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    # What a static card would carry without using it. Widgets' accessibility
    # (which the card needs) names every widget class Qt builds, so each left
    # out here is code the .exe no longer holds: style sheets (the card sets
    # none), the graphics view, the dialogs and the date and MDI widgets;
    # Markdown and ODF in rich text, animated images and QPicture; Vulkan,
    # FreeType (Windows draws the card's text with its own font engine), and
    # the MIME database, which only file dialogs read.
    -DFEATURE_style_stylesheet=OFF -DFEATURE_graphicsview=OFF
    -DFEATURE_filedialog=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF
    -DFEATURE_errormessage=OFF -DFEATURE_wizard=OFF
    -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_mdiarea=OFF -DFEATURE_lcdnumber=OFF
    -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF
    -DFEATURE_movie=OFF -DFEATURE_picture=OFF
    -DFEATURE_vulkan=OFF -DFEATURE_freetype=OFF -DFEATURE_mimetype_database=OFF
)
jpeg_flags=(
    -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
    -DWITH_SIMD=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DCMAKE_ASM_NASM_COMPILER=nasm
)
# The CMake builds take the toolchain's flags that keep the builder's paths
# and the time out of the DLLs; the autotools one is given the same.
sodium_flags=(--host=$host --disable-shared --enable-static --disable-dependency-tracking
    "CFLAGS=-O2 -ffile-prefix-map=$unpacked/sodium/=" LDFLAGS=-Wl,--no-insert-timestamp)

compiler=$($host-g++-posix --version | head -n 1)

# prefix_for NAME PACKAGE FLAGS...: the cache folder for that version and settings.
prefix_for() {
    local name=$1 package=$2
    shift 2
    printf '%s\n' "$compiler" "$@" | cat - "$toolchain" | cache_prefix "$name" "$package"
}

# build_with_cmake PACKAGE NAME PREFIX FLAGS...: PACKAGE's source, built with
# CMake for Windows and installed into PREFIX, with its notices.
build_with_cmake() {
    local package=$1 work=$unpacked/$2 prefix=$3
    shift 3
    local tree
    tree=$(fetch "$package" "$work")
    keep_notices "$tree" "$prefix" "$package"
    SOURCE_DATE_EPOCH=$(source_date "$tree") cmake -S "$tree" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
    cmake --build "$work/build" -j "$jobs" >&2
    cmake --install "$work/build" >&2
}

build_qt() { build_with_cmake qt6-base qt "$1" "${qt_flags[@]}"; }
build_jpeg() { build_with_cmake libjpeg-turbo jpeg "$1" "${jpeg_flags[@]}"; }

build_sodium() {
    local prefix=$1 work=$unpacked/sodium
    local tree
    tree=$(fetch libsodium "$work")
    keep_notices "$tree" "$prefix" libsodium
    # Debian's source comes without the generated configure script.
    (cd "$tree" && export SOURCE_DATE_EPOCH="$(source_date "$tree")" && autoreconf -fi >&2 &&
        ./configure --prefix="$prefix" CC=$host-gcc-posix "${sodium_flags[@]}" >&2 &&
        make -j "$jobs" >&2 && make install >&2)
}

# build_cached NAME PACKAGE BUILDER FLAGS...: builds unless the cache has it.
build_cached() {
    local name=$1 package=$2 builder=$3
    shift 3
    local prefix
    prefix=$(prefix_for "$name" "$package" "$@")
    ensure "$name" "$prefix" "$builder" "$package"
}

# in_cache NAME PACKAGE FLAGS...: whether the cache has it, as build_cached below sees it.
in_cache() { [ -e "$(prefix_for "$@")/.complete" ]; }
if [ "${1:-}" = --ready ]; then
    in_cache sodium libsodium "${sodium_flags[@]}" && in_cache jpeg libjpeg-turbo "${jpeg_flags[@]}" &&
        in_cache qt qt6-base "${qt_flags[@]}"
    exit
fi

open_cache
build_cached sodium libsodium build_sodium "${sodium_flags[@]}"
build_cached jpeg libjpeg-turbo build_jpeg "${jpeg_flags[@]}"
build_cached qt qt6-base build_qt "${qt_flags[@]}"
