#!/usr/bin/env bash
# Builds the static Qt that the portable Linux programs are linked with, from
# Debian's own qt6-base source package: Core, Gui, Widgets and DBus, the xcb
# platform only, no OpenGL, D-Bus loaded at run time, fontconfig and
# FreeType taken from the system, everything else the card does not use
# left out.
#
#   tools/portable/dependencies.sh          prints the install prefix
#   tools/portable/dependencies.sh --ready  succeeds when it is in the cache
#                                           already, building nothing
#
# The prefix lies under the cache (FESTCARD_PORTABLE_CACHE, default
# ${XDG_CACHE_HOME:-~/.cache}/festcard/portable), named after the source
# version and a digest of the build settings and the compiler, with the
# source package's licence notices for the tarballs to ship
# (tools/dependency_builds.sh).
#
# Qt is configured for a fixed prefix that no machine has, and installed
# into the cache with DESTDIR: a static Qt writes its prefix into every
# program as the place of its plugins, and the programs are to carry no path
# of the machine that built them (and look for no plugins: app/main.cpp).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cache=${FESTCARD_PORTABLE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/festcard/portable}
jobs=${FESTCARD_JOBS:-$(nproc)}
unpacked=$cache/unpacked
configured_prefix=/opt/festcard-static-qt
builds=portable
# shellcheck source=tools/dependency_builds.sh
source "$top/tools/dependency_builds.sh"

# The settings of the build. They are part of the cache key.
qt_flags=(
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$configured_prefix
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    # Each function and datum in a section of its own, so that the programs'
    # linker keeps only what they reach.
    "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections"
    "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections"
    # The prefix fixed, never worked out from where a program lies.
    -DFEATURE_relocatable=OFF
    # The xcb platform alone, drawn in software.
    -DFEATURE_xcb=ON -DFEATURE_xcb_xlib=ON -DFEATURE_xkbcommon_x11=ON -DFEATURE_system_xcb_xinput=ON
    -DFEATURE_opengl=OFF -DFEATURE_egl=OFF -DFEATURE_vulkan=OFF -DFEATURE_xcb_glx_plugin=OFF
    -DFEATURE_xcb_egl_plugin=OFF -DFEATURE_eglfs=OFF -DFEATURE_linuxfb=OFF -DFEATURE_vnc=OFF
    -DFEATURE_directfb=OFF -DFEATURE_kms=OFF -DFEATURE_gbm=OFF
    -DFEATURE_libinput=OFF -DFEATURE_evdev=OFF -DFEATURE_tslib=OFF -DFEATURE_mtdev=OFF
    -DFEATURE_tuiotouch=OFF -DFEATURE_libudev=OFF
    # libSM and libICE are not on every desktop; the card keeps no session.
    -DFEATURE_sessionmanager=OFF -DFEATURE_xcb_sm=OFF
    # D-Bus for the accessibility bridge, libdbus opened only where it is;
    # the bridge is built with AT-SPI's headers and links no AT-SPI library.
    -DFEATURE_dbus=ON -DFEATURE_dbus_linked=OFF -DFEATURE_accessibility_atspi_bridge=ON
    # Fonts found by the system's fontconfig and drawn by its FreeType; the
    # rest of what Qt draws text and images with comes from Qt's source.
    -DFEATURE_fontconfig=ON -DFEATURE_system_freetype=ON -DFEATURE_system_zlib=ON
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_gtk3=OFF -DFEATURE_zstd=OFF
    -DFEATURE_journald=OFF -DFEATURE_backtrace=OFF
    # What the card does not use.
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_testlib=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_openssl=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_textmarkdownreader=OFF
    -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_pdf=OFF
)

compiler=$(g++ --version | head -n 1)

prefix_for() {
    printf '%s\n' "$compiler" "$configured_prefix" "${qt_flags[@]}" | cache_prefix qt qt6-base
}

# build_qt PREFIX: the source, built and installed into PREFIX with its notices.
build_qt() {
    local prefix=$1 work=$unpacked/qt tree
    tree=$(fetch qt6-base "$work")
    keep_notices "$tree" "$prefix" qt6-base
    SOURCE_DATE_EPOCH=$(source_date "$tree") cmake -S "$tree" -B "$work/build" -G Ninja "${qt_flags[@]}" >&2
    cmake --build "$work/build" -j "$jobs" >&2
    # Installed beside the prefix first, then moved into place in one step.
    DESTDIR=$work/stage cmake --install "$work/build" >&2
    cp -a "$work/stage$configured_prefix/." "$prefix/"
}

if [ "${1:-}" = --ready ]; then
    [ -e "$(prefix_for)/.complete" ]
    exit
fi

open_cache
prefix=$(prefix_for)
ensure qt "$prefix" build_qt qt6-base
