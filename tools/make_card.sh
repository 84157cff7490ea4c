#!/usr/bin/env bash
# Makes a card of one's own: eight photos, an unlock word and a caption,
# built into festcard-open and festcard-locked for Linux.
#
#   tools/make_card.sh PHOTOS [--word WORD] [--caption CAPTION] [--out DIR]
#
# PHOTOS is a folder of exactly eight photos (JPEG, PNG or WebP); their file
# names, sorted, give the order 1 to 8. WORD and CAPTION default to the
# card's own ("Ранок!", "Зі святом!"); DIR to build-card/. The programs come
# out at DIR/app/festcard-open and DIR/app/festcard-locked; where the Windows
# cross-build is set up, the Windows zips at DIR/windows/portable/ too.
#
# Everything is checked, and the photos are prepared (tools/prepare_photos.py),
# before anything is built: a photo or setting the card cannot take stops the
# command with a message naming it, and DIR is left as it was.
set -euo pipefail

usage() {
    echo "usage: $0 PHOTOS [--word WORD] [--caption CAPTION] [--out DIR]" >&2
    exit 2
}
refuse() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
photos=
out=build-card
declare -A given=()
while [ $# -gt 0 ]; do
    case "$1" in
    --word | --caption | --out)
        [ $# -ge 2 ] || usage
        given[$1]=$2
        shift 2
        ;;
    -*) usage ;;
    *)
        [ -z "$photos" ] || usage
        photos=$1
        shift
        ;;
    esac
done
[ -n "$photos" ] || usage
out=${given[--out]:-$out}

# The word is typed into a one-line field and the caption is a window's
# title: each is one line of UTF-8 text.
check_text() {
    local setting=$1 value=$2
    [ -n "$value" ] || refuse "$setting is empty"
    printf '%s' "$value" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || refuse "$setting is not valid UTF-8 text"
    [ "$(printf '%s' "$value" | tr -d '\000-\037\177' | wc -c)" = "$(printf '%s' "$value" | wc -c)" ] ||
        refuse "$setting holds a control character (a line break or tab, say)"
}
for setting in --word --caption; do
    [ -z "${given[$setting]+set}" ] || check_text "$setting" "${given[$setting]}"
done

"$top/tools/install_packages.sh" python3 python3-pil

# The pictures first: the build starts only once all eight are made.
"$top/tools/prepare_photos.py" "$photos" "$out/pictures"
pictures=$(cd "$out/pictures" && pwd)

# The settings go to CMake in a file only the user can read, not on a
# command line that every process on the machine can see. A setting not
# given returns to the card's own.
settings=$(mktemp)
trap 'rm -f "$settings"' EXIT
bracketed() { # a CMake bracket argument holding $1 exactly
    local equals==
    while [[ "$1" == *"]$equals]"* ]]; do equals+==; done
    printf '[%s[%s]%s]' "$equals" "$1" "$equals"
}
for pair in UnlockWord:--word CardCaption:--caption; do
    name=${pair%%:*} setting=${pair#*:}
    if [ -n "${given[$setting]+set}" ]; then
        echo "set($name $(bracketed "${given[$setting]}") CACHE STRING \"Set by tools/make_card.sh\" FORCE)"
    else
        echo "unset($name CACHE)"
    fi
done >"$settings"

# The build tree keeps the word (in CMakeCache.txt and the file the hasher
# reads): what configuring writes is the user's alone. A release build, as
# the card goes to others: without debug information, which would carry
# the paths of this machine's build folder.
(umask 077 && cmake -S "$top" -B "$out" -G Ninja -C "$settings" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCardPictures="$pictures" >/dev/null)
cmake --build "$out"

# The Windows zips, where the Windows cross-build is set up (its libraries
# built once by tools/build.sh windows). Its build folder keeps the word too.
windows=
if "$top/tools/windows/dependencies.sh" --ready 2>/dev/null; then
    windows=$out/windows
    mkdir -p -m 700 "$windows"
    FESTCARD_WINDOWS_BUILD_DIR=$windows "$top/tools/build.sh" windows -C "$settings" -DCardPictures="$pictures"
fi

echo
echo "Your card:"
for program in festcard-open festcard-locked; do
    echo "  $out/app/$program"
done
if [ -n "$windows" ]; then
    for program in festcard-open festcard-locked; do
        echo "  $windows/portable/$program.zip (for Windows)"
    done
else
    echo "  (no Windows zips: the Windows cross-build is not set up here; tools/build.sh windows sets it up)"
fi
