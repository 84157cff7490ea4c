#!/usr/bin/env bash
# Makes a card of one's own: eight photos, an unlock word and a caption.
#
#   tools/make_card.sh PHOTOS [--word WORD | --word-file FILE] [--caption CAPTION] [--out DIR]
#
# make_card is the Python program tools/makecard/ (docs/own-card.md tells
# the rest); this installs what it runs on, Debian's Python 3 and Pillow.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
"$top/tools/install_packages.sh" python3 python3-pil >&2
# -B: it writes no compiled files into the source tree.
exec /usr/bin/python3 -B "$top/tools/makecard" "$@"
