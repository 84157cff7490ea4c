#!/usr/bin/python3
"""Turns a folder of eight photos into the card's eight pictures: make_card's
first step, and a program of its own for trying it on photos.

Usage: tools/makecard/photos.py PHOTOS OUT

The photos are the files in PHOTOS (hidden ones aside); their names, sorted,
give the order 1 to 8. Each is turned upright by its Exif orientation,
cropped to 4:3 around its centre (the panes stretch every picture to 4:3),
reduced to at most 1600 x 1200 when larger, and written as OUT/1.jpg …
OUT/8.jpg: baseline JPEG, 4:2:0, a plain JFIF header and nothing else, so no
GPS position, camera serial number, thumbnail or other metadata of the photo
goes into the card. A colour profile is applied (to sRGB) before it goes.

JPEG, PNG and WebP are read, in grey, RGB or CMYK, with or without
transparency (laid on white). A JPEG is decoded at a reduced scale where it
is large (libjpeg's scaled decoding, through Pillow's draft), so that a
camera's photo of up to 200 million pixels and more is read in bounded
memory; a PNG or WebP is decoded whole, so it is taken up to 50 million
pixels (25 million in 16-bit grey). Anything else stops with a message that names the file, and so does
a JPEG whose picture data is missing or that holds more scans than an
encoder writes, before it is decoded.

OUT must not exist: it is made, by a temporary folder beside it that takes
its name only once all eight pictures are written. Nothing else is ever
written or deleted.
"""

import io
import mmap
import os
import shutil
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageCms, ImageMath, JpegImagePlugin

COUNT = 8
FORMATS = {"JPEG", "PNG", "WEBP"}
LARGEST = (1600, 1200)
QUALITY = 90
# The pixels a photo may have: a JPEG is decoded at up to an eighth of its
# width and height, anything else at full size.
JPEG_PIXELS = 256_000_000
OTHER_PIXELS = 50_000_000
# 16-bit grey is read as 32-bit values, and its transparent value is found
# on them: half as many.
SIXTEEN_BIT_PIXELS = 25_000_000
SIXTEEN_BIT = ("I;16", "I;16B", "I;16L", "I")
# libjpeg's progressive scripts write 10 scans, and tuned encoders a few
# dozen; thousands of scans are only ever a way to make decoding slow.
SCANS = 200
# The limits above are this tool's own.
Image.MAX_IMAGE_PIXELS = None
ORIENTATION_TAG = 0x0112
# Exif orientation: what turns the stored pixels upright.
UPRIGHT = {
    1: [],
    2: [Image.Transpose.FLIP_LEFT_RIGHT],
    3: [Image.Transpose.ROTATE_180],
    4: [Image.Transpose.FLIP_TOP_BOTTOM],
    5: [Image.Transpose.TRANSPOSE],
    6: [Image.Transpose.ROTATE_270],
    7: [Image.Transpose.TRANSVERSE],
    8: [Image.Transpose.ROTATE_90],
}


class Refusal(Exception):
    """A photo or folder the card cannot be made from; the text names it."""


def shown(path):
    """The path as a message shows it: bytes that are not UTF-8 escaped."""
    return os.fsencode(path).decode("utf-8", "backslashreplace")


def photos_in(folder):
    if not folder.is_dir():
        raise Refusal(f"{folder}: not a folder of photos")
    entries = sorted(p for p in folder.iterdir() if not p.name.startswith("."))
    for entry in [folder, *entries]:
        try:
            str(entry).encode("utf-8")
        except UnicodeEncodeError:
            raise Refusal(f"{shown(entry)}: the name is not UTF-8 text; rename it") from None
    for entry in entries:
        if not entry.is_file():
            raise Refusal(f"{entry}: not a photo file")
    if len(entries) < COUNT:
        raise Refusal(f"{folder}: holds {len(entries)} photos, the card needs {COUNT}")
    if len(entries) > COUNT:
        raise Refusal(f"{entries[COUNT]}: a photo too many, the card takes {COUNT} ({folder} holds {len(entries)})")
    return entries


def alpha_of_grey(image, transparent):
    """The alpha of a grey image whose one transparent value is transparent (PNG's tRNS)."""
    return ImageMath.eval("(a != t) * 255", a=image.convert("I"), t=transparent).convert("L")


def reduced(image):
    """The image reduced by a whole factor while both sides stay at least the picture's width."""
    factor = min(image.width, image.height) // LARGEST[0]
    if factor < 2:
        return image
    if image.mode in ("1", "P"):
        image = image.convert("RGBA" if "transparency" in image.info else "RGB")
    return image.reduce(factor)


def srgb(image):
    """The photo's pixels as 8-bit sRGB, without transparency."""
    profile = image.info.get("icc_profile")
    transparent = image.info.get("transparency")
    if image.mode in SIXTEEN_BIT:
        # 16-bit grey: its transparent value is one of 65536, so the alpha
        # comes from it before the values are brought to 8 bits.
        alpha = alpha_of_grey(image, transparent) if transparent is not None else None
        image = (image if image.mode == "I" else image.convert("I")).point(lambda value: value * (1 / 256)).convert("L")
        image.info.pop("transparency", None)
        if alpha is not None:
            image = Image.merge("LA", (image, alpha))
    image = reduced(image)
    if image.mode in ("P", "PA", "LA", "La", "RGBA", "RGBa") or "transparency" in image.info:
        image = image.convert("RGBA")
        background = Image.new("RGBA", image.size, "white")
        image = Image.alpha_composite(background, image)
    if profile and image.mode in ("L", "RGB", "CMYK"):
        try:
            source = ImageCms.ImageCmsProfile(io.BytesIO(profile))
            image = ImageCms.profileToProfile(image, source, ImageCms.createProfile("sRGB"), outputMode="RGB")
        except ImageCms.PyCMSError:
            pass  # a profile that does not fit the pixels: they are taken as sRGB
    if image.mode not in ("1", "L", "RGB", "RGBA", "CMYK"):
        raise ValueError(f"pixels of kind {image.mode} are not read")
    return image.convert("RGB")


def check_jpeg_stream(path):
    """Refuses a JPEG stream whose picture data is missing, or that holds more scans than an encoder writes.

    libjpeg makes up missing data as grey and reads scan after scan over the
    whole picture: neither is a photo."""
    with open(path, "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as data:
        at, scans, coded, frame = 2, 0, 0, None
        while at + 4 <= len(data) and data[at] == 0xFF:
            marker = data[at + 1]
            if marker == 0xFF:
                at += 1  # fill byte
                continue
            if marker == 0xD9:
                break
            length = int.from_bytes(data[at + 2:at + 4], "big")
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                frame = (marker, data[at + 4:at + 2 + length])
            at += 2 + length
            if marker != 0xDA:
                continue
            scans += 1
            if scans > SCANS:
                raise Refusal(f"{path}: holds more than {SCANS} scans, more than any encoder writes; not a photo")
            # Entropy-coded data runs to the next marker that is neither a
            # stuffed byte (FF 00) nor a restart (FF D0 to D7).
            start = at
            while True:
                at = data.find(b"\xff", at)
                if at == -1 or at + 1 >= len(data):
                    at = len(data)
                    break
                if data[at + 1] == 0x00 or 0xD0 <= data[at + 1] <= 0xD7:
                    at += 2
                    continue
                break
            coded += at - start
    if frame is None or scans == 0:
        raise Refusal(f"{path}: its picture data is missing (no frame or no scan)")
    marker, header = frame
    if marker in (0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF):
        return  # arithmetic coding can make a plain picture very small
    height, width, components = int.from_bytes(header[1:3], "big"), int.from_bytes(header[3:5], "big"), header[5]
    sampling = [(header[7 + 3 * i] >> 4, header[7 + 3 * i] & 15) for i in range(components)]
    across = max(h for h, _ in sampling) * 8
    down = max(v for _, v in sampling) * 8
    # Every unit of the picture costs at least one bit of coded data.
    units = -(-width // across) * -(-height // down)
    if coded * 8 < units:
        raise Refusal(f"{path}: its picture data is missing ({coded} bytes for {width} x {height} pixels)")


def opened(path):
    """The photo, open, with its size checked, and a JPEG set to decode at a reduced scale."""
    photo = Image.open(path)
    if photo.format == "MPO":
        # A phone's JPEG with more pictures after the photo (a preview, a
        # depth map): the photo is the JPEG stream it begins with.
        photo.close()
        photo = JpegImagePlugin.JpegImageFile(path)
    limit = JPEG_PIXELS if photo.format == "JPEG" else SIXTEEN_BIT_PIXELS if photo.mode in SIXTEEN_BIT else OTHER_PIXELS
    if photo.width * photo.height > limit:
        photo.close()
        raise Refusal(f"{path}: {photo.width} x {photo.height} pixels, more than the {limit // 1_000_000} million "
                      f"a {photo.format} photo of its kind may have here")
    if photo.format == "JPEG":
        check_jpeg_stream(path)
        # At least the picture's width on both sides, however it turns.
        photo.draft(None, (LARGEST[0], LARGEST[0]))
    return photo


def centre_crop(image):
    width, height = image.size
    if width * 3 > height * 4:
        crop_width = max(1, round(height * 4 / 3))
        left = (width - crop_width) // 2
        return image.crop((left, 0, left + crop_width, height))
    crop_height = max(1, round(width * 3 / 4))
    top = (height - crop_height) // 2
    return image.crop((0, top, width, top + crop_height))


def prepare(path):
    """The picture made from one photo, as a JPEG stream."""
    try:
        with opened(path) as photo:
            if photo.format not in FORMATS:
                raise Refusal(f"{path}: a {photo.format} file; the card takes JPEG, PNG or WebP")
            if getattr(photo, "n_frames", 1) > 1:
                raise Refusal(f"{path}: an animation; the card takes still photos")
            photo.load()
            orientation = photo.getexif().get(ORIENTATION_TAG, 1)
            image = srgb(photo)
    except Refusal:
        raise
    except Exception as error:  # Pillow reports broken files with many kinds of error
        raise Refusal(f"{path}: not a readable photo ({error})") from error

    for step in UPRIGHT.get(orientation, []):
        image = image.transpose(step)
    image = centre_crop(image)
    if image.width > LARGEST[0]:
        image = image.resize(LARGEST, Image.Resampling.LANCZOS)
    # A fresh image, so that nothing of the photo's own information goes with it.
    clean = Image.frombytes("RGB", image.size, image.tobytes())
    stream = io.BytesIO()
    clean.save(stream, "JPEG", quality=QUALITY, subsampling="4:2:0", progressive=False, optimize=True)
    return stream.getvalue()


def prepared(folder, on_each=None):
    """The photos in folder and the pictures made from them (JPEG streams), in order; on_each(number, photo)
    is called as each is made."""
    photos = photos_in(folder)
    pictures = []
    for number, path in enumerate(photos, start=1):
        pictures.append(prepare(path))
        if on_each:
            on_each(number, path)
    return photos, pictures


def write(pictures, out):
    """Writes the pictures into the new folder out, which takes its name only once all are written."""
    if out.exists() or out.is_symlink():
        raise Refusal(f"{out}: exists; the pictures go into a new folder")
    out.parent.mkdir(parents=True, exist_ok=True)
    staging = Path(tempfile.mkdtemp(prefix=f".{out.name}-", dir=out.parent))
    try:
        for number, picture in enumerate(pictures, start=1):
            (staging / f"{number}.jpg").write_bytes(picture)
        staging.chmod(0o755)
        os.rename(staging, out)
    finally:
        shutil.rmtree(staging, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} PHOTOS OUT")
    folder, out = Path(sys.argv[1]), Path(sys.argv[2])
    try:
        photos, pictures = prepared(folder)
        write(pictures, out)
    except Refusal as refusal:
        sys.exit(f"{Path(sys.argv[0]).name}: {refusal}")
    for number, photo in enumerate(photos, start=1):
        print(f"{out / f'{number}.jpg'}: from {photo.name}")


if __name__ == "__main__":
    main()
