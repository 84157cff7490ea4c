#!/usr/bin/env bash
# Makes the card the own-card tests look at: the test photos into DIR/photos,
# and from them, with tools/make_card.sh, the card into DIR/card. The output
# folder is given relative to the folder it is run in, as a user would.
#
#   tests/owncard/make_test_card.sh DIR WORD CAPTION
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$1 word=$2 caption=$3
rm -rf "$dir/photos"
"$here/make_test_photos.py" "$dir/photos"
cd "$dir"
"$here/../../tools/make_card.sh" photos --word "$word" --caption "$caption" --out card
