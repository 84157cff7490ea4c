#!/usr/bin/env bash
# Runs a Windows program under Wine's 64-bit loader, for the build (the unlock
# word's hasher) and the tests.
#
#   tools/windows/wine.sh PREFIX DLL-DIR... -- PROGRAM [ARGUMENT...]
#
# PREFIX is the Wine prefix to use (made on first use); the DLL-DIRs are
# searched for the program's DLLs (WINEPATH). Wine says nothing unless
# WINEDEBUG asks it to, and offers to install neither Mono nor Gecko.
set -euo pipefail

prefix=$1
shift
path=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    path+="${path:+;}Z:${1//\//\\}"
    shift
done
[ "${1:-}" = -- ] && shift

# Debian puts the 64-bit loader in Wine's library folder, not on the PATH.
loader=${FESTCARD_WINE:-$(dpkg -L wine64 2>/dev/null | grep '/wine64$' | head -n 1)}
[ -x "$loader" ] || {
    echo "wine.sh: Wine's 64-bit loader is not installed (Debian's wine64)" >&2
    exit 1
}

mkdir -p "$prefix"
export WINEPREFIX=$prefix
export WINEPATH=$path
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec "$loader" "$@"
