#!/usr/bin/env bash
# Makes a card of one's own: eight photos, an unlock word and a caption,
# built into festcard-open and festcard-locked for Linux.
#
#   tools/make_card.sh PHOTOS [--word WORD | --word-file FILE] [--caption CAPTION] [--out DIR]
#
# PHOTOS is a folder of exactly eight photos (JPEG, PNG or WebP); their file
# names, sorted, give the order 1 to 8. The word comes from --word-file (its
# first line), from --word (which every user of the machine can see while
# the card builds), or, at a terminal, from a prompt that asks twice without
# showing it; an empty answer, or no terminal, keeps the card's own word
# ("Ранок!"). CAPTION defaults to the card's own ("Зі святом!"); DIR to
# build-card/. The programs come out at DIR/app/festcard-open and
# DIR/app/festcard-locked; where the Windows cross-build is set up, the
# Windows zips at DIR/windows/portable/ too, and where the portable Linux
# build's Qt is, the tarballs at DIR/linux/portable/. docs/own-card.md tells
# the rest.
#
# DIR is the card's alone: make_card writes only into a folder it made (it
# marks it as its own), refuses any other that is not empty, and never one
# that is, holds or lies in PHOTOS, or lies in the source tree (its build*/
# folders aside). Each card is built whole in DIR/builds/, beside the card
# before it, and DIR/card then turns to it in one step; a failure or an
# interrupt leaves the card before it as it was. One run at a time per DIR.
set -euo pipefail
umask 077

me=$(basename "$0")
usage() {
    echo "usage: $0 PHOTOS [--word WORD | --word-file FILE] [--caption CAPTION] [--out DIR]" >&2
    exit 2
}
refuse() {
    echo "$me: $*" >&2
    exit 1
}

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
photos=
declare -A given=()
while [ $# -gt 0 ]; do
    case "$1" in
    --word | --word-file | --caption | --out)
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
[ -z "${given[--word]+set}" ] || [ -z "${given[--word-file]+set}" ] || refuse "--word and --word-file: give one of them"

# The word is typed into a one-line field and the caption is a window's
# title: each is one line of UTF-8 text. The caption also goes into XML
# (window descriptions, AppStream metadata), which has no place for U+FFFE
# and U+FFFF.
check_text() {
    local setting=$1 value=$2
    [ -n "$value" ] || refuse "$setting is empty"
    printf '%s' "$value" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || refuse "$setting is not valid UTF-8 text"
    [ "$(printf '%s' "$value" | tr -d '\000-\037\177' | wc -c)" = "$(printf '%s' "$value" | wc -c)" ] ||
        refuse "$setting holds a control character (a line break or tab, say)"
}
check_caption() {
    check_text --caption "$1"
    if printf '%s' "$1" | LC_ALL=C grep -q $'\xef\xbf[\xbe\xbf]'; then
        refuse "--caption holds U+FFFE or U+FFFF, which a window description (XML) cannot carry"
    fi
}

# The word, from wherever it is given; unset keeps the card's own.
word_setting=
if [ -n "${given[--word]+set}" ]; then
    echo "$me: warning: a word given with --word is seen by every user of this machine while the card builds;" \
        "--word-file FILE, or the prompt at a terminal, keeps it to you" >&2
    word=${given[--word]} word_setting=--word
elif [ -n "${given[--word-file]+set}" ]; then
    file=${given[--word-file]} word_setting="--word-file $file"
    [ -f "$file" ] && [ -r "$file" ] || refuse "--word-file $file: not a readable file"
    word=
    IFS= read -r word <"$file" || true
    word=${word%$'\r'}
    # read drops NUL bytes without a word: they are counted here.
    [ "$(head -n 1 -- "$file" | tr -d -c '\000' | wc -c)" = 0 ] || refuse "--word-file $file: its first line holds a NUL byte"
elif [ -t 0 ] && [ -t 2 ]; then
    # As passwd asks: twice, without echo. read prints its own prompt once
    # echo is off, so that nothing typed ahead of a prompt is shown.
    IFS= read -rs -p 'Unlock word (Enter keeps the card'\''s own): ' word
    echo >&2
    if [ -n "$word" ]; then
        IFS= read -rs -p 'The word again: ' again
        echo >&2
        [ "$word" = "$again" ] || refuse "the two words typed differ; nothing was made"
        unset again
        word_setting="the word typed"
    fi
fi
[ -z "$word_setting" ] || check_text "$word_setting" "$word"
[ -z "${given[--caption]+set}" ] || check_caption "${given[--caption]}"

# Every path is resolved once, here: the Windows build runs elsewhere.
[ -d "$photos" ] || refuse "$photos: not a folder of photos"
photos=$(realpath -e -- "$photos")
out=$(realpath -m -- "${given[--out]:-build-card}")
# CMake takes a ; in a path for a list separator.
[[ "$out" != *";"* ]] || refuse "--out $out: CMake cannot build in a path that holds a ;"

# The folders it must never write into.
within() { [ "$1" = "$2" ] || [[ "$1" == "${2%/}/"* ]]; }
if within "$out" "$photos" || within "$photos" "$out"; then
    refuse "--out $out: is the photos' folder $photos, lies inside it or holds it; name a folder of its own"
fi
if within "$out" "$top"; then
    inner=${out#"$top"/}
    [ "$out" != "$top" ] && [[ "${inner%%/*}" == build* ]] ||
        refuse "--out $out: lies inside the source tree $top; name a folder outside it (or under its build*/ folders)"
fi
marker=.festcard-card
ours() { [ -f "$1/$marker" ] && [ ! -L "$1/$marker" ]; }
empty() { [ -z "$(ls -A -- "$1")" ]; }
foreign() { # whether folder $1 may hold what is not make_card's
    ! ours "$1" && ! empty "$1"
}
if [ -e "$out" ] || [ -L "$out" ]; then
    [ -d "$out" ] || refuse "--out $out: not a folder"
    ! foreign "$out" || refuse "--out $out: holds files tools/make_card.sh did not make; name a new or empty folder"
fi

"$top/tools/install_packages.sh" python3 python3-pil

# From here on a failure or an interrupt undoes all this run made.
created= marked= locked= staging= child= finished=
undo() {
    trap '' INT TERM HUP
    [ -n "$locked" ] || return 0
    if [ -n "$child" ]; then
        kill -TERM -- "-$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    [ -z "$staging" ] || rm -rf -- "$staging"
    rm -f -- "$out/.card.new" "$out/.unlockword.salt.new" "$out/.making"
    [ -z "$marked" ] || rm -f -- "$out/$marker"
    [ -z "$created" ] || rmdir -- "$out/builds" "$out" 2>/dev/null || true
}
trap 'status=$?; [ -n "$finished" ] || undo; exit $status' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Each long step in a process group of its own, so that an interrupt stops
# all of it before the staging folder goes.
run() {
    setsid "$@" &
    child=$!
    local status=0
    wait "$child" || status=$?
    child=
    return "$status"
}

mkdir -p -- "$(dirname "$out")"
! mkdir -m 755 -- "$out" 2>/dev/null || created=1
exec {lock}<"$out"
if ! flock -n "$lock"; then
    holder=$(cat -- "$out/.making" 2>/dev/null || true)
    refuse "--out $out: another run of tools/make_card.sh${holder:+ (process $holder)} is making a card there;" \
        "wait for it to end"
fi
locked=1
# Looked at again now that no other run can be writing.
if [ -z "$created" ] && foreign "$out"; then
    refuse "--out $out: holds files tools/make_card.sh did not make; name a new or empty folder"
fi
if ! ours "$out"; then
    marked=1
    echo "A card made by tools/make_card.sh, which may replace all this folder holds." >"$out/$marker"
    chmod 644 "$out/$marker"
fi
echo $$ >"$out/.making"

mkdir -p -m 755 -- "$out/builds"
staging=$(mktemp -d -- "$out/builds/XXXXXXXX")

# The word and the caption go to the build in files only the user can read
# (umask 077), written here byte for byte: never through CMake's own
# parsing, nor on a command line that every process can see.
settings=()
if [ -n "$word_setting" ]; then
    printf '%s' "$word" >"$staging/unlockword"
    settings+=(-DUnlockWordFile="$staging/unlockword")
    # The word's salt is kept with the card, DIR/unlockword.salt: drawn once
    # for a word, so that the same card built again gives the same programs,
    # and drawn anew for another word (card/unlockwordhash.cpp). The build
    # works on a copy, which goes back to DIR only with the card it made.
    [ ! -f "$out/unlockword.salt" ] || cp -- "$out/unlockword.salt" "$staging/unlockword.salt"
    settings+=(-DUnlockWordSalt="$staging/unlockword.salt")
fi
unset word
if [ -n "${given[--caption]+set}" ]; then
    printf '%s' "${given[--caption]}" >"$staging/caption"
    settings+=(-DCardCaptionFile="$staging/caption")
fi

# The pictures first: the build starts only once all eight are made.
run "$top/tools/prepare_photos.py" "$photos" "$staging/pictures"
settings+=(-DCardPictures="$staging/pictures")

# A release build, as the card goes to others: stripped, without debug
# information or symbols, which would carry the paths of this machine's
# build folder and name the word's salt and hash.
run cmake -S "$top" -B "$staging" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s "${settings[@]}" >/dev/null
run cmake --build "$staging"

# The Windows zips, where the Windows cross-build is set up (its libraries
# built once by tools/build.sh windows).
windows=
if "$top/tools/windows/dependencies.sh" --ready 2>/dev/null; then
    windows=1
    FESTCARD_WINDOWS_BUILD_DIR=$staging/windows run "$top/tools/build.sh" windows "${settings[@]}"
fi

# The portable Linux tarballs, where their static Qt is built (once, by
# tools/build.sh portable).
linux=
if "$top/tools/portable/dependencies.sh" --ready 2>/dev/null; then
    linux=1
    FESTCARD_PORTABLE_BUILD_DIR=$staging/linux run "$top/tools/build.sh" portable "${settings[@]}"
fi

# All made: DIR/card turns to the new card in one step (a rename), and the
# card before it goes.
earlier=$(readlink -- "$out/card" 2>/dev/null || true)
# What DIR shows of the card it holds: the programs, the pictures, the
# Windows build, and the install script, so that `cmake --install DIR` works
# (CMake keeps a build folder's absolute path, so a build folder cannot be
# renamed; the card's own, DIR/card, is DIR/builds/NAME).
for part in app pictures ${windows:+windows} ${linux:+linux} cmake_install.cmake; do
    [ -L "$out/$part" ] || ln -s "card/$part" "$out/$part"
done
if [ -f "$staging/unlockword.salt" ]; then
    cp -- "$staging/unlockword.salt" "$out/.unlockword.salt.new"
    mv -f -- "$out/.unlockword.salt.new" "$out/unlockword.salt"
fi
ln -sfn -- "builds/${staging##*/}" "$out/.card.new"
mv -T -- "$out/.card.new" "$out/card"
finished=1
if [[ "$earlier" == builds/* ]] && [ "$earlier" != "builds/${staging##*/}" ]; then
    rm -rf -- "${out:?}/$earlier"
fi
rm -f -- "$out/.making"

echo
echo "Your card:"
for program in festcard-open festcard-locked; do
    echo "  $out/app/$program"
done
if [ -n "$windows" ]; then
    for program in festcard-open festcard-locked; do
        echo "  $out/windows/portable/$program.zip (for Windows)"
    done
else
    echo "  (no Windows zips: the Windows cross-build is not set up here; tools/build.sh windows sets it up)"
fi
if [ -n "$linux" ]; then
    for program in festcard-open festcard-locked; do
        echo "  $out/linux/portable/$program-linux-x86_64.tar.gz (for other Linux distributions)"
    done
else
    echo "  (no portable Linux tarballs: their static Qt is not built here; tools/build.sh portable builds it)"
fi
