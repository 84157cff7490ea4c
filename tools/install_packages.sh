#!/usr/bin/env bash
# Installs what building the card needs, and the named Debian packages, where
# missing, with apt-get (through sudo unless run as root).
#
#   tools/install_packages.sh [PACKAGE...]
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-qpa-plugins
    # The toolkit's Wayland title bar: Qt's Wayland client and its private
    # declarations, and dpkg-dev to unpack Qt Wayland's source package.
    qt6-wayland qt6-wayland-dev qt6-base-private-dev dpkg-dev
    libjpeg62-turbo-dev libsodium-dev libxcb1-dev fonts-dejavu-core
    "$@"
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]}"
    sudo=()
    [ "$(id -u)" = 0 ] || sudo=(sudo)
    # Wait for another apt-get rather than fail while it holds the lock.
    apt=(apt-get -o DPkg::Lock::Timeout=600)
    "${sudo[@]}" "${apt[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" "${apt[@]}" install -y -qq "${missing[@]}"
fi
