#!/usr/bin/env bash
# Build the application icons of both card variants: the Windows icons and
# the freedesktop (hicolor) PNGs, from the same drawings.
#
#   resources/icons/festcard-open.svg     -> resources/icons/festcard-open.ico
#   resources/icons/festcard-locked.svg   -> resources/icons/festcard-locked.ico
#   resources/icons/NAME*.svg             -> desktop/icons/hicolor/SIZExSIZE/apps/NAME.png
#
# The 256-unit SVGs are the master artwork and are used from 48 px up.
# Smaller sizes come from hand-tuned variants, each size below 48 from the
# variant nearest to it (the larger of two as near: 20 px from the 24 one,
# 40 px from the 32 one):
#   NAME-32.svg  simplified vector drawing for 32 px
#   NAME-24.svg  pixel-grid drawing for 24 px
#   NAME-16.svg  pixel-grid drawing for 16 px
#
# Every size is rendered with rsvg-convert to an 8-bit RGBA PNG, stripped of
# ancillary chunks (so the output only depends on the SVG sources), and
# packed with icotool. The script then checks the finished .ico files.
# Running it twice gives byte-identical results.
#
# Requires: rsvg-convert (librsvg2-bin), icotool (icoutils), python3.
# Usage:    tools/make_icons.sh        (from any directory; this command made
#                                       the committed icons)
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
icons_dir="$(cd "${script_dir}/../resources/icons" && pwd)"

for tool in rsvg-convert icotool python3; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "make_icons: '$tool' not found" >&2
        exit 1
    }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Sizes per icon, largest first (this is the order of the ICO directory):
# every size Windows asks for at 100 % to 250 % display scale, from the
# 16 px small icon to the 256 px one of Explorer's large views.
# A size listed in *_png is stored as a PNG-compressed ("Vista") entry,
# all others as 32-bit BMP entries with alpha.
locked_sizes=(256 128 64 48 40 32 24 20 16)
locked_png=(256)
open_sizes=(256 128 64 48 40 32 24 20 16)
open_png=(256)

# The hand-tuned drawings' sizes, largest first.
tuned_sizes=(32 24 16)

# Pick the drawing that is meant for a given pixel size.
source_for() {
    local name="$1" size="$2" tuned best="" best_distance distance
    if [ "$size" -lt 48 ]; then
        for tuned in "${tuned_sizes[@]}"; do
            distance=$((tuned > size ? tuned - size : size - tuned))
            if [ -z "$best" ] || [ "$distance" -lt "$best_distance" ]; then
                best=$tuned best_distance=$distance
            fi
        done
        echo "${icons_dir}/${name}-${best}.svg"
        return
    fi
    echo "${icons_dir}/${name}.svg"
}

# Keep only the critical chunks of a PNG and insist on 8-bit RGBA, so that
# icotool writes 32 bpp entries and no metadata leaks into the icons.
clean_png() {
    python3 - "$1" <<'PY'
import struct, sys
path = sys.argv[1]
data = open(path, "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit(f"{path}: not a PNG")
out, pos = [data[:8]], 8
while pos < len(data):
    length, = struct.unpack(">I", data[pos:pos + 4])
    chunk = data[pos:pos + 12 + length]
    kind = chunk[4:8]
    if kind == b"IHDR":
        bit_depth, colour_type = chunk[16], chunk[17]
        if (bit_depth, colour_type) != (8, 6):
            sys.exit(f"{path}: expected 8-bit RGBA, got depth {bit_depth} "
                     f"colour type {colour_type}")
    if kind in (b"IHDR", b"IDAT", b"IEND"):
        out.append(chunk)
    pos += 12 + length
open(path, "wb").write(b"".join(out))
PY
}

# build NAME "SIZES..." "PNG_SIZES..."
build() {
    local name="$1" sizes=($2) png_sizes=($3)
    local args=() size src png
    for size in "${sizes[@]}"; do
        src="$(source_for "$name" "$size")"
        png="${work}/${name}-${size}.png"
        rsvg-convert --width="$size" --height="$size" --format=png \
            --output="$png" "$src"
        clean_png "$png"
        if [[ " ${png_sizes[*]-} " == *" ${size} "* ]]; then
            args+=("--raw=${png}")
        else
            args+=("$png")
        fi
    done
    icotool --create --bit-depth=32 --output="${icons_dir}/${name}.ico" \
        "${args[@]}"
}

build festcard-locked "${locked_sizes[*]}" "${locked_png[*]-}"
build festcard-open "${open_sizes[*]}" "${open_png[*]-}"

# The hicolor PNGs installed on Linux, committed so that the build does not
# need rsvg-convert; the scalable icon installed beside them is NAME.svg.
hicolor_dir="${script_dir}/../desktop/icons/hicolor"
read -ra hicolor_sizes < <(grep -v '^#' "${hicolor_dir}-sizes.txt")
for name in festcard-open festcard-locked; do
    for size in "${hicolor_sizes[@]}"; do
        mkdir -p "${hicolor_dir}/${size}x${size}/apps"
        png="${hicolor_dir}/${size}x${size}/apps/${name}.png"
        rsvg-convert --width="$size" --height="$size" --format=png \
            --output="$png" "$(source_for "$name" "$size")"
        clean_png "$png"
    done
done

# Check the ICO directories: sizes and order, 32 bpp everywhere, PNG data
# only where asked for, BITMAPINFOHEADER with biBitCount 32 elsewhere.
python3 - "${icons_dir}/festcard-locked.ico" "${locked_sizes[*]}" "${locked_png[*]-}" \
          "${icons_dir}/festcard-open.ico" "${open_sizes[*]}" "${open_png[*]-}" <<'PY'
import os, struct, sys
args = sys.argv[1:]
ok = True
for path, sizes, png_sizes in zip(args[0::3], args[1::3], args[2::3]):
    want = [int(s) for s in sizes.split()]
    want_png = {int(s) for s in png_sizes.split()}
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    problems = []
    if (reserved, kind) != (0, 1):
        problems.append("not an icon file")
    got = []
    for i in range(count):
        w, h, colours, _, planes, bpp, size, offset = struct.unpack(
            "<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        w, h = w or 256, h or 256
        got.append(w)
        blob = data[offset:offset + size]
        is_png = blob[:8] == b"\x89PNG\r\n\x1a\n"
        if w != h:
            problems.append(f"entry {i}: {w}x{h} is not square")
        if bpp != 32:
            problems.append(f"entry {i} ({w}px): directory bit count {bpp}")
        if is_png != (w in want_png):
            problems.append(f"entry {i} ({w}px): {'PNG' if is_png else 'BMP'}"
                            " entry where the other kind is expected")
        if is_png:
            iw, ih, depth, ctype = struct.unpack(">IIBB", blob[16:26])
            if (iw, ih, depth, ctype) != (w, w, 8, 6):
                problems.append(f"entry {i} ({w}px): PNG is {iw}x{ih} "
                                f"depth {depth} colour type {ctype}")
        else:
            hsize, bw, bh, bplanes, bbits = struct.unpack("<IiiHH", blob[:16])
            if hsize != 40 or bw != w or bh != 2 * w or bbits != 32:
                problems.append(f"entry {i} ({w}px): BITMAPINFOHEADER size "
                                f"{hsize}, {bw}x{bh}, biBitCount {bbits}")
    if got != want:
        problems.append(f"sizes {got}, expected {want}")
    name = os.path.basename(path)
    if problems:
        ok = False
        for p in problems:
            print(f"{name}: {p}", file=sys.stderr)
    else:
        kinds = ", ".join(f"{s}{' png' if s in want_png else ''}" for s in want)
        print(f"{name}: ok ({kinds}; 32 bpp)")
sys.exit(0 if ok else 1)
PY
