#!/usr/bin/env bash
# Makes the small extra seeds of decode_fuzzer from picture 3 with Debian's
# libjpeg-turbo-progs (djpeg, cjpeg, jpegtran): every coding the decoder may
# meet, at sizes that decode in well under a millisecond. The seeds are
# committed; run this again only to change them. It gives the same bytes each time.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=$top/tests/pipeline/fuzz/seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

djpeg -scale 1/8 -ppm "$top/resources/pictures/3.jpg" >"$work/small.ppm"  # 128x96

cjpeg -quality 75 "$work/small.ppm" >"$out/baseline-420.jpg"
cjpeg -quality 75 -sample 1x1 "$work/small.ppm" >"$out/baseline-444.jpg"
cjpeg -quality 75 -sample 2x1 "$work/small.ppm" >"$out/baseline-422.jpg"
cjpeg -quality 75 -progressive "$work/small.ppm" >"$out/progressive.jpg"
cjpeg -quality 75 -grayscale "$work/small.ppm" >"$out/grey.jpg"
cjpeg -quality 75 -grayscale -progressive "$work/small.ppm" >"$out/grey-progressive.jpg"
cjpeg -quality 75 -restart 1 "$work/small.ppm" >"$out/restart.jpg"
cjpeg -quality 75 -arithmetic "$work/small.ppm" >"$out/arithmetic.jpg"
cjpeg -quality 75 -optimize "$work/small.ppm" >"$out/optimized.jpg"
cjpeg -quality 75 -rgb "$work/small.ppm" >"$out/rgb.jpg"
cjpeg -quality 100 -dct float "$work/small.ppm" >"$out/quality100.jpg"
# Sides that are not a multiple of the block size (the crop is aligned to
# the block grid: 42x26), and a single pixel.
jpegtran -crop 37x23+5+3 "$out/baseline-420.jpg" >"$out/odd-size.jpg"
jpegtran -crop 1x1+0+0 "$out/grey.jpg" >"$out/one-pixel.jpg"
# Wider than the fuzzer's 800x600 target but not as tall, and the other way round.
djpeg -scale 1/1 -ppm "$top/resources/pictures/3.jpg" >"$work/full.ppm"
cjpeg -quality 30 "$work/full.ppm" >"$work/full.jpg"
jpegtran -crop 1024x16+0+0 "$work/full.jpg" >"$out/wide.jpg"
jpegtran -crop 16x768+0+0 "$work/full.jpg" >"$out/tall.jpg"
