#!/usr/bin/env bash
# Takes the README's screenshots of both cards, each window as it shows on an
# X server, and writes docs/screenshots/festcard-open.png and
# docs/screenshots/festcard-locked.png.
#
#   tools/take_screenshots.sh          uses the programs in build/ (FESTCARD_BUILD_DIR)
#
# For a card of one's own (tools/make_card.sh), FESTCARD_PICTURES names its
# pictures (DIR/pictures) and FESTCARD_OWN_CARD_SCREENSHOT the one
# screenshot taken, of its open card (docs/screenshots/NAME.png).
#
# The cards run on a private Xvfb (the server picks a free display number)
# with no window manager, so a window has no frame: the screenshot is the
# client area. Everything is done with real X input through xdotool, the way
# the end-to-end tests do it. Needs Debian's xvfb, x11-xkb-utils, xdotool,
# x11-utils and imagemagick (tools/build.sh test installs them).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FESTCARD_BUILD_DIR:-$top/build}
out=$top/docs/screenshots
# The pictures each screenshot shows, and the unlock word of the default build.
open_picture=${FESTCARD_OPEN_PICTURE:-4}
locked_picture=${FESTCARD_LOCKED_PICTURE:-2}
word=${FESTCARD_UNLOCK_WORD:-Ранок!}
pictures=${FESTCARD_PICTURES:-$top/resources/pictures}
own_card=${FESTCARD_OWN_CARD_SCREENSHOT:-}

for tool in Xvfb setxkbmap xdotool xwininfo import convert compare; do
    command -v "$tool" >/dev/null || {
        echo "$0: $tool is missing (install xvfb, xdotool, x11-utils and imagemagick)" >&2
        exit 1
    }
done
for program in festcard-open festcard-locked; do
    [ -x "$build/app/$program" ] || {
        echo "$0: $build/app/$program is not built (cmake -S . -B build -G Ninja && cmake --build build)" >&2
        exit 1
    }
done

work=$(mktemp -d)
xvfb=
card=
cleanup() {
    [ -z "$card" ] || kill "$card" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Polls a command until it succeeds, for at most 30 seconds.
wait_for() {
    local what=$1
    shift
    local tries=0
    until "$@"; do
        tries=$((tries + 1))
        if [ $tries -ge 300 ]; then
            echo "$0: timed out waiting for $what" >&2
            exit 1
        fi
        sleep 0.1
    done
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -br 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for "Xvfb" grep -q . "$work/display"
export DISPLAY=:$(cat "$work/display")
export LC_ALL=C.UTF-8 XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
# Every character of the word, and every Latin shortcut, has a key of its own
# in these layouts: xdotool then never remaps a key while the card reads them.
setxkbmap -layout ua,us

window=
geometry=
find_window() {
    window=$(xdotool search --onlyvisible --pid "$card" --name . 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
grab() { import -silent -window root -crop "$geometry" +repage "$1"; }
# The window stands still: two grabs a moment apart are the same.
settled() {
    grab "$work/a.ppm"
    sleep 0.3
    grab "$work/b.ppm"
    cmp -s "$work/a.ppm" "$work/b.ppm"
}
# The picture area shows picture $1: its 32 x 24 thumbnail differs from the
# picture's by at most 2 of 255 on average.
shows_picture() {
    [ -e "$work/picture-$1.ppm" ] ||
        convert "$pictures/$1.jpg" -resize '800x600!' -resize '32x24!' -depth 8 "$work/picture-$1.ppm"
    grab "$work/a.ppm"
    convert "$work/a.ppm" -crop 800x600+5+5 +repage -resize '32x24!' -depth 8 "$work/shown.ppm"
    local error
    error=$(compare -metric MAE "$work/shown.ppm" "$work/picture-$1.ppm" null: 2>&1 || true)
    awk -v e="$error" 'BEGIN { sub(/.*\(/, "", e); sub(/\).*/, "", e); exit !(e + 0 <= 2 / 255) }'
}
start_card() {
    "$build/app/$1" >"$work/$1.log" 2>&1 &
    card=$!
    wait_for "the window of $1" find_window
    local info
    info=$(xwininfo -id "$window")
    geometry=$(awk '/Width:/ { w = $2 } /Height:/ { h = $2 } /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        END { printf "%dx%d+%d+%d", w, h, x, y }' <<<"$info")
    wait_for "$1 to paint its window" settled
}
click() { # at client coordinates
    local x=${geometry#*+} y
    y=${x#*+}
    x=${x%+*}
    xdotool mousemove $((x + $1)) $((y + $2)) click 1
}
stop_card() {
    kill "$card"
    wait "$card" 2>/dev/null || true
    card=
}
save() {
    mkdir -p "$out"
    # Lossless, without metadata, with the strongest zlib setting.
    convert "$work/a.ppm" -strip -define png:compression-level=9 -define png:compression-filter=5 \
        -define png:compression-strategy=1 "$out/$1.png"
    echo "${out#"$top"/}/$1.png: $(identify -format "%wx%h" "$out/$1.png"), $(stat -c %s "$out/$1.png") bytes"
}
# From position 1, Home shows picture 1 and each Right one further.
go_to_picture() {
    local keys=(Home) n
    for ((n = 1; n < $1; n++)); do keys+=(Right); done
    xdotool key --delay 60 "${keys[@]}"
}

# The open card: the window gets the keyboard focus, which goes to the slider.
start_card festcard-open
xdotool windowfocus --sync "$window"
go_to_picture "$open_picture"
wait_for "festcard-open to show picture $open_picture" shows_picture "$open_picture"
wait_for "festcard-open to settle" settled
save "${own_card:-festcard-open}"
stop_card
[ -z "$own_card" ] || exit 0

# The locked card: the word into the password field, Tab to the slider.
start_card festcard-locked
click 723 627
xdotool type --delay 60 "$word"
xdotool key Tab
go_to_picture "$locked_picture"
wait_for "festcard-locked to show picture $locked_picture" shows_picture "$locked_picture"
# The field loses the focus with Tab, so no text cursor blinks in the screenshot.
wait_for "festcard-locked to settle" settled
save festcard-locked
stop_card
