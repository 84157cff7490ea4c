#!/usr/bin/env bash
# A minimal Debian root of the given release, as a recipient's desktop with
# no Qt on it has: mmdebstrap's minbase, the libraries the portable programs
# need and one font, and the named extra packages. From the machine's own
# Debian archive, as its apt sources name it.
#
#   tests/portable/debian_root.sh SUITE [PACKAGE...]   prints the root's folder
#
# Each root is kept under the cache (FESTCARD_ROOT_CACHE, default
# ${XDG_CACHE_HOME:-~/.cache}/festcard/roots), named after its suite and a
# digest of its packages, and made only once: into a folder beside it, then
# renamed into place. Needs root (chroot), as the tests that use it do.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# mmdebstrap, and dpkg inside the root, call chroot and ldconfig, which a
# PATH without the sbin folders (a user's on Debian) does not reach.
export PATH=$PATH:/usr/sbin:/sbin
cache=${FESTCARD_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/festcard/roots}
suite=${1:?usage: $0 SUITE [PACKAGE...]}
shift

# The X11 client libraries, fontconfig, FreeType and zlib, by their Debian
# names, which are the same in each release tested; and a font.
packages=(libxcb1 libxcb-randr0 libxcb-render0 libxcb-shape0 libxcb-shm0 libxcb-sync1 libxcb-xfixes0
    libxcb-xinput0 libxcb-xkb1 libx11-6 libx11-xcb1 libxkbcommon0 libxkbcommon-x11-0
    libfontconfig1 libfreetype6 zlib1g fonts-dejavu-core "$@")

# The machine's Debian archive: the first of its apt entries for its own release.
. /etc/os-release
mirror=$("$top/tools/source_lists.sh" | awk -v release="$VERSION_CODENAME" '
    /^URIs:/ { uris = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == release) { print uris; exit } }')
[ -n "$mirror" ] || {
    echo "debian root: no Debian archive for $VERSION_CODENAME in the apt sources" >&2
    exit 1
}

digest=$(printf '%s\n' "$suite" "${packages[@]}" | sha256sum | cut -c1-12)
root=$cache/$suite-$digest
if [ ! -e "$root/.complete" ]; then
    mkdir -p "$cache"
    exec 9>"$cache/.lock"
    flock 9
    if [ ! -e "$root/.complete" ]; then
        work=$(mktemp -d "$cache/.making-$suite-XXXXXX")
        trap 'rm -rf "$work"' EXIT
        started=$SECONDS
        # unstable's Release file may be past its Valid-Until on a mirror that
        # keeps a snapshot; the root only has to be one that unstable has had.
        mmdebstrap --quiet --variant=minbase --include="$(
            IFS=,
            echo "${packages[*]}"
        )" \
            --aptopt='Acquire::Check-Valid-Until "false"' \
            "$suite" "$work/root" "$mirror" >&2
        touch "$work/root/.complete"
        rm -rf "$root"
        mv "$work/root" "$root"
        echo "debian root: $suite made in $((SECONDS - started)) s" >&2
    fi
fi
echo "$root"
