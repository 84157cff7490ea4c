#!/usr/bin/env python3
"""The hicolor icons are the same pictures as the Windows icons.

Usage: desktop_icons_test.py SOURCE-DIR

tools/make_icons.py renders desktop/icons/hicolor/ with the same
drawing per size as the .ico files. For every
size both carry, the pixels must be identical; so regenerating one set of
icons without the other is caught. Every hicolor PNG must also be a square
8-bit RGBA image of its folder's size, with no ancillary chunks.
"""

import struct
import sys
import zlib
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from installed_files import ICON_SIZES, PROGRAMS  # noqa: E402

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_chunks(data):
    if data[:8] != PNG_SIGNATURE:
        raise ValueError("not a PNG")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def decode_png(data):
    """Size, chunk kinds and RGBA rows of an 8-bit RGBA, non-interlaced PNG."""
    kinds, idat = [], b""
    for kind, body in png_chunks(data):
        kinds.append(kind.decode("ascii"))
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                raise ValueError(f"depth {depth}, colour type {colour}, interlace {interlace}")
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            a = row[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + a) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + b) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                raise ValueError(f"filter type {kind}")
        rows.append(bytes(row))
        previous = row
    return (width, height), kinds, b"".join(rows)


def ico_entries(data):
    """RGBA pixels of every entry of an .ico file, by size."""
    _, _, count = struct.unpack("<HHH", data[:6])
    entries = {}
    for i in range(count):
        w, _, _, _, _, _, size, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        w = w or 256
        blob = data[offset:offset + size]
        if blob[:8] == PNG_SIGNATURE:
            entries[w] = decode_png(blob)[2]
            continue
        header, width, height, _, bits = struct.unpack("<IiiHH", blob[:16])
        if bits != 32 or width != w or height != 2 * w:
            raise ValueError(f"{w} px entry: {bits} bits, {width}x{height}")
        pixels = blob[header:header + w * w * 4]
        rows = []
        for y in reversed(range(w)):  # bottom-up, BGRA
            row = bytearray(pixels[y * w * 4:(y + 1) * w * 4])
            row[0::4], row[2::4] = row[2::4], row[0::4]
            rows.append(bytes(row))
        entries[w] = b"".join(rows)
    return entries


def main():
    source = Path(sys.argv[1])
    problems, compared = [], 0
    for program in PROGRAMS:
        windows = ico_entries((source / "resources" / "icons" / f"{program}.ico").read_bytes())
        for size in ICON_SIZES:
            path = source / "desktop" / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{program}.png"
            name = path.relative_to(source).as_posix()
            try:
                (width, height), kinds, pixels = decode_png(path.read_bytes())
            except (OSError, ValueError, zlib.error) as error:
                problems.append(f"{name}: {error}")
                continue
            if (width, height) != (size, size):
                problems.append(f"{name}: {width}x{height}")
            if set(kinds) != {"IHDR", "IDAT", "IEND"}:
                problems.append(f"{name}: ancillary chunks {sorted(set(kinds) - {'IHDR', 'IDAT', 'IEND'})}")
            if size in windows:
                compared += 1
                if windows[size] != pixels:
                    problems.append(f"{name} differs from the {size} px entry of {program}.ico"
                                    " (run tools/make_icons.py)")
    for text in problems:
        print("FAIL:", text)
    if problems:
        return 1
    print(f"{len(PROGRAMS) * len(ICON_SIZES)} hicolor icons checked, {compared} identical to their .ico entries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
