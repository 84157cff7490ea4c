#!/usr/bin/env bash
# Prints the source tree of the Qt Wayland client this machine has installed
# (Debian's qt6-wayland, the very version of libqt6waylandclient6), unpacked
# into the cache on first use: ${XDG_CACHE_HOME:-~/.cache}/festcard/qtwayland.
# The toolkit's Wayland title bar is built against its declarations of the
# client's decoration plugins, which Debian ships in no binary package.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/festcard/qtwayland

version=$(dpkg-query -W -f '${source:Version}' libqt6waylandclient6)
dir=$cache/$version
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ ! -e "$dir/.complete" ]; then
    tree=$("$top/tools/debian_source.sh" "qt6-wayland=$version" "$dir")
    echo "${tree#"$dir"/}" >"$dir/.complete"
fi
echo "$dir/$(cat "$dir/.complete")"
