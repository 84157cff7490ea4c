#!/usr/bin/env bash
# Debian source packages, as the builds use them.
#
#   tools/debian_source.sh --lists          makes sure apt knows source packages:
#                                           where it knows none, adds deb-src entries
#                                           beside the machine's deb entries
#   tools/debian_source.sh PACKAGE[=VERSION] DIR
#                                           unpacks that source package into DIR
#                                           (emptied first) and prints its tree
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
log() { echo "debian sources: $*" >&2; }

sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)

knows_sources() { [ -n "$(apt-cache showsrc qt6-base 2>/dev/null | head -n 1)" ]; }

enable_source_lists() {
    knows_sources && return 0
    log "adding deb-src entries beside the machine's deb entries"
    "$top/tools/source_lists.sh" | "${sudo[@]}" tee /etc/apt/sources.list.d/festcard-deb-src.sources >/dev/null
    "${sudo[@]}" apt-get update -qq
    knows_sources || {
        log "no source packages available from the configured archive"
        exit 1
    }
}

if [ "${1:-}" = --lists ]; then
    enable_source_lists
    exit 0
fi

[ $# = 2 ] || {
    echo "usage: $0 --lists | PACKAGE[=VERSION] DIR" >&2
    exit 2
}
package=$1 dir=$2
enable_source_lists
rm -rf "$dir" && mkdir -p "$dir"
(cd "$dir" && apt-get source -qq --only-source "$package" >/dev/null 2>&1) ||
    (cd "$dir" && apt-get source --only-source "$package" >&2)
find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
