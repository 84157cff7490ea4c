#!/usr/bin/python3
"""Paints the card's eight pictures and writes resources/pictures/1.jpg … 8.jpg.

Each picture has a fixed pixel size, JPEG process, set of header segments and
stream size, listed in resources/pictures.txt (which the tests check the
committed files against). The painter of picture N is tools/scenes/sceneN.py; this script
encodes its pixels at the highest quality that fits the stream size, rebuilds
the header segments, and fills the rest with 0xFF fill bytes before EOI (fill
bytes add no segment and libjpeg skips them without a warning).

Deterministic: run it again on the same Debian and every file comes out byte
for byte the same.

Usage: tools/make_pictures.py [N ...]   (default: all eight)
"""

import io
import struct
import sys
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
sys.path.insert(0, str(TOOLS))
OUT = TOOLS.parent / "resources" / "pictures"
MANIFEST = TOOLS.parent / "resources" / "pictures.txt"


def read_manifest():
    """number: (width, height, progressive, header segments, stream size in bytes)"""
    pictures = {}
    for line in MANIFEST.read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        number, width, height, process, segments, size = line.split()
        if process not in ("baseline", "progressive"):
            raise SystemExit(f"{MANIFEST}: unknown process {process}")
        pictures[int(number)] = (int(width), int(height), process == "progressive", tuple(segments.split(",")), int(size))
    return pictures


PICTURES = read_manifest()

SUBSAMPLING = 2  # 4:2:0
SOI, EOI, SOS = b"\xff\xd8", b"\xff\xd9", 0xDA
XMP_NS = b"http://ns.adobe.com/xap/1.0/\x00"


def segment(marker, payload):
    return bytes((0xFF, marker)) + struct.pack(">H", len(payload) + 2) + payload


def jfif_segment():
    # JFIF 1.01, 72 dots per inch, no thumbnail.
    return segment(0xE0, b"JFIF\x00" + struct.pack(">BBBHHBB", 1, 1, 1, 72, 72, 0, 0))


def exif_segment():
    # A big-endian TIFF header with one IFD holding only Orientation = 1 (normal).
    ifd = struct.pack(">H", 1) + struct.pack(">HHIHH", 0x0112, 3, 1, 1, 0) + struct.pack(">I", 0)
    return segment(0xE1, b"Exif\x00\x00" + b"MM\x00\x2a" + struct.pack(">I", 8) + ifd)


def xmp_segment():
    packet = (
        '<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>'
        '<x:xmpmeta xmlns:x="adobe:ns:meta/">'
        '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
        '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"'
        ' xmlns:tiff="http://ns.adobe.com/tiff/1.0/" tiff:Orientation="1">'
        '<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Зі святом!</rdf:li></rdf:Alt></dc:title>'
        "</rdf:Description></rdf:RDF></x:xmpmeta>"
        '<?xpacket end="r"?>'
    )
    return segment(0xE1, XMP_NS + packet.encode("utf-8"))


HEADERS = {"JFIF": jfif_segment, "Exif": exif_segment, "XMP": xmp_segment}


def without_app_segments(stream):
    """Drops every APPn and COM segment before the first scan; keeps tables and frame."""
    assert stream[:2] == SOI
    kept, pos = [SOI], 2
    while True:
        assert stream[pos] == 0xFF
        marker = stream[pos + 1]
        if marker == SOS:
            kept.append(stream[pos:])
            return b"".join(kept)
        length = struct.unpack(">H", stream[pos + 2 : pos + 4])[0]
        if not (0xE0 <= marker <= 0xEF or marker == 0xFE):
            kept.append(stream[pos : pos + 2 + length])
        pos += 2 + length


def encode(image, quality, progressive, headers):
    buffer = io.BytesIO()
    image.save(buffer, "JPEG", quality=quality, optimize=True, progressive=progressive, subsampling=SUBSAMPLING)
    bare = without_app_segments(buffer.getvalue())
    return SOI + b"".join(HEADERS[name]() for name in headers) + bare[2:]


def best_fit(image, progressive, headers, size):
    """The stream at the highest quality that is no larger than size."""
    low, high, best = 1, 100, None
    while low <= high:
        quality = (low + high) // 2
        stream = encode(image, quality, progressive, headers)
        if len(stream) <= size:
            best, low = (quality, stream), quality + 1
        else:
            high = quality - 1
    if best is None:
        raise SystemExit(f"even quality 1 is larger than {size} bytes")
    return best


def make(number):
    import importlib

    width, height, progressive, headers, size = PICTURES[number]
    image = importlib.import_module(f"scenes.scene{number}").render(width, height)
    assert image.mode == "RGB" and image.size == (width, height), (image.mode, image.size)
    quality, stream = best_fit(image, progressive, headers, size)
    assert stream.endswith(EOI)
    padding = size - len(stream)
    stream = stream[:-2] + b"\xff" * padding + EOI
    (OUT / f"{number}.jpg").write_bytes(stream)
    return number, quality, padding


def main():
    numbers = [int(arg) for arg in sys.argv[1:]] or sorted(PICTURES)
    OUT.mkdir(parents=True, exist_ok=True)
    with ProcessPoolExecutor() as pool:
        for number, quality, padding in pool.map(make, numbers):
            print(f"{number}.jpg: quality {quality}, {padding} fill bytes")


if __name__ == "__main__":
    main()
