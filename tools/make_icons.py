#!/usr/bin/python3
"""Renders the application icons of both programs, the Windows icons and the
freedesktop (hicolor) PNGs, from the same drawings:

  resources/icons/NAME*.svg -> resources/icons/NAME.ico
                            -> desktop/icons/hicolor/SIZExSIZE/apps/NAME.png

The 256-unit NAME.svg is the master artwork and is used from 48 px up.
Smaller sizes come from hand-tuned drawings, each size below 48 from the one
nearest to it (the larger of two as near: 20 px from the 24 one, 40 px from
the 32 one): NAME-32.svg is a simplified vector drawing, NAME-24.svg and
NAME-16.svg are drawn on the pixel grid.

Every size is rendered with rsvg-convert to an 8-bit RGBA PNG, stripped of
ancillary chunks (so the output depends only on the drawings), and packed
with icotool. The finished .ico files are checked before anything is
replaced; then all outputs replace the committed files together
(staging.py). Running it twice gives the same bytes.

Requires rsvg-convert (librsvg2-bin) and icotool (icoutils).
Usage: tools/make_icons.py   (from any folder; it made the committed icons)
"""

import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from staging import staging  # noqa: E402

TOP = Path(__file__).resolve().parent.parent
ICONS = TOP / "resources" / "icons"
HICOLOR = TOP / "desktop" / "icons" / "hicolor"
PROGRAMS = ("festcard-locked", "festcard-open")

# The sizes of each .ico, largest first (the order of its directory): every
# size Windows asks for at 100 % to 250 % display scale, from the 16 px small
# icon to the 256 px one of Explorer's large views. The sizes in PNG_ENTRIES
# are stored PNG-compressed ("Vista" entries), the others as 32-bit BMPs
# with alpha.
ICO_SIZES = (256, 128, 64, 48, 40, 32, 24, 20, 16)
PNG_ENTRIES = {256}
# The hand-tuned drawings' sizes, largest first.
TUNED_SIZES = (32, 24, 16)

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def hicolor_sizes():
    """The sizes desktop/CMakeLists.txt installs, from the file it reads them from."""
    text = (HICOLOR.parent / "hicolor-sizes.txt").read_text(encoding="utf-8")
    return [int(word) for line in text.splitlines() if not line.startswith("#") for word in line.split()]


def drawing_for(name, size):
    if size >= 48:
        return ICONS / f"{name}.svg"
    # min() keeps the first of two as near, and the list runs largest first.
    return ICONS / f"{name}-{min(TUNED_SIZES, key=lambda tuned: abs(tuned - size))}.svg"


def critical_chunks(png, what):
    """The PNG with only its critical chunks, insisting on 8-bit RGBA, so that
    icotool writes 32 bpp entries and no metadata leaks into the icons."""
    if png[:8] != PNG_SIGNATURE:
        sys.exit(f"{what}: not a PNG")
    kept, pos = [png[:8]], 8
    while pos < len(png):
        length, = struct.unpack(">I", png[pos:pos + 4])
        chunk = png[pos:pos + 12 + length]
        kind = chunk[4:8]
        if kind == b"IHDR" and (chunk[16], chunk[17]) != (8, 6):
            sys.exit(f"{what}: expected 8-bit RGBA, got depth {chunk[16]} colour type {chunk[17]}")
        if kind in (b"IHDR", b"IDAT", b"IEND"):
            kept.append(chunk)
        pos += 12 + length
    return b"".join(kept)


def render(name, size):
    drawing = drawing_for(name, size)
    png = subprocess.run(["rsvg-convert", f"--width={size}", f"--height={size}", "--format=png", str(drawing)],
                         check=True, stdout=subprocess.PIPE).stdout
    return critical_chunks(png, f"{drawing.name} at {size} px")


def pack_ico(name, rendered, work):
    args = []
    for size in ICO_SIZES:
        png = Path(work, f"{name}-{size}.png")
        png.write_bytes(rendered[name, size])
        args.append(f"--raw={png}" if size in PNG_ENTRIES else str(png))
    ico = Path(work, f"{name}.ico")
    subprocess.run(["icotool", "--create", "--bit-depth=32", f"--output={ico}", *args], check=True)
    return ico.read_bytes()


def ico_problems(data):
    """What is wrong with an .ico: its sizes and their order, 32 bpp everywhere,
    PNG data only where asked for, a BITMAPINFOHEADER with biBitCount 32 elsewhere."""
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    problems = [] if (reserved, kind) == (0, 1) else ["not an icon file"]
    got = []
    for i in range(count):
        w, h, _, _, _, bpp, size, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        w, h = w or 256, h or 256
        got.append(w)
        blob = data[offset:offset + size]
        is_png = blob[:8] == PNG_SIGNATURE
        if w != h:
            problems.append(f"entry {i}: {w}x{h} is not square")
        if bpp != 32:
            problems.append(f"entry {i} ({w}px): directory bit count {bpp}")
        if is_png != (w in PNG_ENTRIES):
            problems.append(f"entry {i} ({w}px): {'PNG' if is_png else 'BMP'} entry where the other kind is expected")
        if is_png:
            iw, ih, depth, ctype = struct.unpack(">IIBB", blob[16:26])
            if (iw, ih, depth, ctype) != (w, w, 8, 6):
                problems.append(f"entry {i} ({w}px): PNG is {iw}x{ih} depth {depth} colour type {ctype}")
        else:
            hsize, bw, bh, _, bbits = struct.unpack("<IiiHH", blob[:16])
            if hsize != 40 or bw != w or bh != 2 * w or bbits != 32:
                problems.append(f"entry {i} ({w}px): BITMAPINFOHEADER size {hsize}, {bw}x{bh}, biBitCount {bbits}")
    if got != list(ICO_SIZES):
        problems.append(f"sizes {got}, expected {list(ICO_SIZES)}")
    return problems


def make_icons(staged, work):
    sizes = hicolor_sizes()
    rendered = {(name, size): render(name, size) for name in PROGRAMS for size in {*ICO_SIZES, *sizes}}
    failed = False
    for name in PROGRAMS:
        ico = pack_ico(name, rendered, work)
        problems = ico_problems(ico)
        for problem in problems:
            print(f"{name}.ico: {problem}", file=sys.stderr)
        if not problems:
            kinds = ", ".join(f"{s}{' png' if s in PNG_ENTRIES else ''}" for s in ICO_SIZES)
            print(f"{name}.ico: ok ({kinds}; 32 bpp)")
        failed = failed or bool(problems)
        staged.write(ICONS / f"{name}.ico", ico)
        # Committed, so that the build needs no rsvg-convert; the scalable
        # icon installed beside them is NAME.svg itself.
        for size in sizes:
            staged.write(HICOLOR / f"{size}x{size}" / "apps" / f"{name}.png", rendered[name, size])
    if failed:
        sys.exit("make_icons: no icon replaced")
    staged.replace_all()


def main():
    for tool, package in (("rsvg-convert", "librsvg2-bin"), ("icotool", "icoutils")):
        if shutil.which(tool) is None:
            sys.exit(f"make_icons: '{tool}' not found (install {package})")
    try:
        with staging() as staged, tempfile.TemporaryDirectory(prefix="make_icons-") as work:
            make_icons(staged, work)
    except KeyboardInterrupt:
        print("make_icons: interrupted; no icon replaced", file=sys.stderr)
        sys.exit(130)
    except subprocess.CalledProcessError as error:
        sys.exit(f"make_icons: {error.cmd[0]} failed ({error.returncode}); no icon replaced")


if __name__ == "__main__":
    main()
