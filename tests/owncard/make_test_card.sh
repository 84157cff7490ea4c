#!/usr/bin/env bash
# Makes the card the own-card tests look at: the test photos into DIR/photos,
# and from them, with tools/make_card.sh, the card into DIR/card.
#
#   tests/owncard/make_test_card.sh DIR WORD CAPTION
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$1 word=$2 caption=$3
rm -rf "$dir/photos"
"$here/make_test_photos.py" "$dir/photos"
"$here/../../tools/make_card.sh" "$dir/photos" --word "$word" --caption "$caption" --out "$dir/card"
