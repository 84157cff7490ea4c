#!/usr/bin/python3
"""Eight photos of the kinds people send, for building a card of one's own.

Usage: tests/owncard/make_test_photos.py FOLDER   writes the eight photos into FOLDER

Each has its own size and shape (4:3, 3:4, 3:2, 16:9, square, a panorama,
9:16, a small one) and its own Exif orientation (all eight values); one is a
PNG, one CMYK, one grey, one WebP, one progressive. Some carry a GPS
position, a camera serial number, a maker's name, an Exif thumbnail, XMP or a
comment, each with a marker text of its own (MARKERS), or a colour profile
(sRGB), none of which must reach the card.

What each photo shows, once upright, is the same kind of scene: colour
ramps across and down, rings around the centre and a bar mark in the top
left corner. A turned, mirrored or squeezed picture of it differs from the
upright one in every part of the frame.
"""

import io
import struct
import sys
from pathlib import Path

from PIL import Image, ImageCms, ImageDraw

# The texts planted in the photos' metadata.
MARKERS = [b"FCGPSDATUM1", b"FCGPSDATUM7", b"FCSERIAL2", b"FCMAKER2", b"FCTHUMB2", b"FCXMP8", b"FCCOMMENT8"]
# The latitude in the GPS blocks: 48 deg 51 min 29.5 s, as TIFF rationals.
LATITUDE = ((48, 1), (51, 1), (59, 2))

# What turns each orientation's stored pixels upright is undone here: the
# photo stores the upright scene turned the other way.
STORED = {
    1: None,
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,
}

# (file name, upright size, orientation, how it is stored, metadata)
PHOTOS = [
    ("01-harbour.jpg", (3200, 2400), 1, "jpeg", {"gps": b"FCGPSDATUM1"}),
    ("02-dog.jpg", (1200, 1600), 6, "jpeg", {"serial": b"FCSERIAL2", "maker": b"FCMAKER2", "thumbnail": b"FCTHUMB2"}),
    ("03-snow.png", (900, 600), 3, "png", {}),
    ("04-print.jpg", (1920, 1080), 8, "cmyk", {}),
    ("05-window.jpg", (1000, 1000), 2, "grey", {}),
    ("06-hills.webp", (2400, 1000), 5, "webp", {}),
    ("07-tower.jpg", (900, 1600), 7, "progressive", {"gps": b"FCGPSDATUM7", "icc": True}),
    ("08-small.jpg", (640, 480), 4, "jpeg", {"xmp": b"FCXMP8", "comment": b"FCCOMMENT8"}),
]


def scene(number, size):
    width, height = size
    ramp_x = Image.linear_gradient("L").rotate(90).resize(size).transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    ramp_y = Image.linear_gradient("L").resize(size)
    blue = Image.new("L", size, 30 * number)
    image = Image.merge("RGB", (ramp_x, ramp_y, blue))
    draw = ImageDraw.Draw(image)
    centre = (width / 2, height / 2)
    ring = min(size) / 16
    for n in range(7, 0, -1):
        radius = ring * n
        colour = (250, 250, 250) if n % 2 else (10, 10, 60)
        draw.ellipse((centre[0] - radius, centre[1] - radius, centre[0] + radius, centre[1] + radius), fill=colour)
    unit = min(size) / 12
    draw.rectangle((unit, unit, 2 * unit, 5 * unit), fill=(0, 0, 0))
    draw.rectangle((unit, unit, 4 * unit, 2 * unit), fill=(0, 0, 0))
    return image


def exif_block(orientation, metadata):
    exif = Image.Exif()
    exif[0x0112] = orientation
    if "maker" in metadata:
        exif[0x010F] = metadata["maker"].decode()
    if "serial" in metadata:
        exif[0x8769] = {0xA431: metadata["serial"].decode()}
    if "gps" in metadata:
        exif[0x8825] = {1: "N", 2: tuple(a / b for a, b in LATITUDE), 0x12: metadata["gps"].decode()}
    block = exif.tobytes()
    return with_thumbnail(block, metadata["thumbnail"]) if "thumbnail" in metadata else block


def with_thumbnail(block, marker):
    """The Exif block with a second IFD holding a small JPEG thumbnail whose comment is marker."""
    thumbnail = io.BytesIO()
    Image.new("RGB", (16, 12), "orange").save(thumbnail, "JPEG")
    thumbnail = with_segments(thumbnail.getvalue(), {"comment": marker})
    tiff = bytearray(block[6:])  # after "Exif\0\0"
    order = "<" if tiff[:2] == b"II" else ">"
    ifd0 = struct.unpack(order + "I", tiff[4:8])[0]
    next_pointer = ifd0 + 2 + 12 * struct.unpack(order + "H", tiff[ifd0:ifd0 + 2])[0]
    ifd1 = len(tiff) + len(tiff) % 2
    tiff += b"\0" * (ifd1 - len(tiff))
    tiff[next_pointer:next_pointer + 4] = struct.pack(order + "I", ifd1)
    data = ifd1 + 2 + 2 * 12 + 4
    tiff += struct.pack(order + "H", 2)
    tiff += struct.pack(order + "HHII", 0x0201, 4, 1, data) + struct.pack(order + "HHII", 0x0202, 4, 1, len(thumbnail))
    tiff += struct.pack(order + "I", 0) + thumbnail
    return block[:6] + bytes(tiff)


def with_segments(jpeg, metadata):
    """The JPEG stream with XMP and a comment put in after its first segment."""
    extra = b""
    if "xmp" in metadata:
        packet = b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:Description>%s</rdf:Description></x:xmpmeta>' % metadata["xmp"]
        payload = b"http://ns.adobe.com/xap/1.0/\0" + packet
        extra += b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
    if "comment" in metadata:
        extra += b"\xff\xfe" + struct.pack(">H", len(metadata["comment"]) + 2) + metadata["comment"]
    first_end = 4 + struct.unpack(">H", jpeg[4:6])[0]
    return jpeg[:first_end] + extra + jpeg[first_end:]


def encode(image, kind, exif, metadata):
    stream = io.BytesIO()
    if kind == "png":
        image.save(stream, "PNG", exif=exif)
    elif kind == "webp":
        image.save(stream, "WEBP", exif=exif, quality=95)
    else:
        image = {"cmyk": image.convert("CMYK"), "grey": image.convert("L")}.get(kind, image)
        icc = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes() if metadata.get("icc") else None
        image.save(stream, "JPEG", exif=exif, quality=95, progressive=kind == "progressive", icc_profile=icc)
    data = stream.getvalue()
    return with_segments(data, metadata) if kind not in ("png", "webp") else data


def make(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for number, (name, size, orientation, kind, metadata) in enumerate(PHOTOS, start=1):
        upright = scene(number, size)
        stored = upright if STORED[orientation] is None else upright.transpose(STORED[orientation])
        (folder / name).write_bytes(encode(stored, kind, exif_block(orientation, metadata), metadata))
    return [folder / name for name, *_ in PHOTOS]


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} FOLDER")
    for path in make(sys.argv[1]):
        print(path)
