#!/usr/bin/env bash
# Render the freedesktop (hicolor) icons of both card variants.
#
#   resources/icons/NAME*.svg -> desktop/icons/hicolor/SIZExSIZE/apps/NAME.png
#
# The drawing for each size is chosen as for the Windows icons
# (tools/make_icons.sh): NAME-32.svg, NAME-24.svg and NAME-16.svg are the
# hand-tuned small drawings, the 256-unit NAME.svg serves 48 px and up. The
# scalable icon installed beside these is NAME.svg itself.
#
# Every PNG is 8-bit RGBA, stripped of ancillary chunks, so the output only
# depends on the SVG sources. Running the script twice gives the same bytes.
# The PNGs are committed, so the build does not need rsvg-convert.
#
# Requires: rsvg-convert (librsvg2-bin), python3.
# Usage:    tools/make_desktop_icons.sh        (from any directory)
set -euo pipefail

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
icons_dir="$(cd "${script_dir}/../resources/icons" && pwd)"
out_dir="${script_dir}/../desktop/icons/hicolor"

for tool in rsvg-convert python3; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "make_desktop_icons: '$tool' not found" >&2
        exit 1
    }
done

names=(festcard-open festcard-locked)
sizes=(16 24 32 48 64 128 256)

# Pick the drawing that is meant for a given pixel size (as tools/make_icons.sh).
source_for() {
    local name="$1" size="$2" candidate
    if [ "$size" -le 32 ]; then
        candidate="${icons_dir}/${name}-${size}.svg"
        if [ -f "$candidate" ]; then
            echo "$candidate"
            return
        fi
    fi
    echo "${icons_dir}/${name}.svg"
}

# Keep only the critical chunks of a PNG and insist on SIZE x SIZE, 8-bit RGBA.
clean_png() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
path, size = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit(f"{path}: not a PNG")
out, pos = [data[:8]], 8
while pos < len(data):
    length, = struct.unpack(">I", data[pos:pos + 4])
    chunk = data[pos:pos + 12 + length]
    kind = chunk[4:8]
    if kind == b"IHDR":
        width, height, bit_depth, colour_type = struct.unpack(">IIBB", chunk[8:18])
        if (width, height, bit_depth, colour_type) != (size, size, 8, 6):
            sys.exit(f"{path}: expected {size}x{size} 8-bit RGBA, got "
                     f"{width}x{height} depth {bit_depth} colour type {colour_type}")
    if kind in (b"IHDR", b"IDAT", b"IEND"):
        out.append(chunk)
    pos += 12 + length
open(path, "wb").write(b"".join(out))
PY
}

for name in "${names[@]}"; do
    for size in "${sizes[@]}"; do
        src="$(source_for "$name" "$size")"
        dir="${out_dir}/${size}x${size}/apps"
        mkdir -p "$dir"
        png="${dir}/${name}.png"
        rsvg-convert --width="$size" --height="$size" --format=png \
            --output="$png" "$src"
        clean_png "$png" "$size"
        echo "${png#"${script_dir}/../"} <- ${src#"${icons_dir}/"}"
    done
done
