#!/usr/bin/python3
"""Turns a folder of eight photos into the card's eight pictures.

Usage: tools/prepare_photos.py PHOTOS OUT

The photos are the files in PHOTOS (hidden ones aside); their names, sorted,
give the order 1 to 8. Each is turned upright by its Exif orientation,
cropped to 4:3 around its centre (the panes stretch every picture to 4:3),
reduced to at most 1600 x 1200 when larger, and written as OUT/1.jpg …
OUT/8.jpg: baseline JPEG, 4:2:0, a plain JFIF header and nothing else, so no
GPS position, camera serial number, thumbnail or other metadata of the photo
goes into the card. A colour profile is applied (to sRGB) before it goes.

JPEG, PNG and WebP are read, in grey, RGB or CMYK, with or without
transparency (laid on white). Anything else stops with a message that names
the file, and OUT is left untouched: the pictures are written to a
temporary folder beside it, which takes OUT's place only once all eight are
done.
"""

import io
import os
import shutil
import sys
import tempfile
import warnings
from pathlib import Path

from PIL import Image, ImageCms

COUNT = 8
FORMATS = {"JPEG", "PNG", "WEBP"}
LARGEST = (1600, 1200)
QUALITY = 90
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


def photos_in(folder):
    if not folder.is_dir():
        raise Refusal(f"{folder}: not a folder of photos")
    entries = sorted(p for p in folder.iterdir() if not p.name.startswith("."))
    for entry in entries:
        if not entry.is_file():
            raise Refusal(f"{entry}: not a photo file")
    if len(entries) < COUNT:
        raise Refusal(f"{folder}: holds {len(entries)} photos, the card needs {COUNT}")
    if len(entries) > COUNT:
        raise Refusal(f"{entries[COUNT]}: a photo too many, the card takes {COUNT} ({folder} holds {len(entries)})")
    return entries


def srgb(image):
    """The photo's pixels as 8-bit sRGB, without transparency."""
    profile = image.info.get("icc_profile")
    if image.mode in ("I;16", "I;16B", "I;16L", "I"):
        image = image.convert("I").point(lambda value: value * (1 / 256)).convert("L")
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
        with warnings.catch_warnings():
            # A decompression-bomb warning is a refusal too.
            warnings.simplefilter("error", Image.DecompressionBombWarning)
            with Image.open(path) as photo:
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


def main():
    if len(sys.argv) != 3:
        sys.exit(f"usage: {sys.argv[0]} PHOTOS OUT")
    folder, out = Path(sys.argv[1]), Path(sys.argv[2])
    try:
        photos = photos_in(folder)
        pictures = [prepare(path) for path in photos]
    except Refusal as refusal:
        sys.exit(f"{Path(sys.argv[0]).name}: {refusal}")

    out.parent.mkdir(parents=True, exist_ok=True)
    staging = Path(tempfile.mkdtemp(prefix=f".{out.name}-", dir=out.parent))
    try:
        for number, picture in enumerate(pictures, start=1):
            (staging / f"{number}.jpg").write_bytes(picture)
        staging.chmod(0o755)
        if out.exists():
            shutil.rmtree(out)
        os.rename(staging, out)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    for number, photo in enumerate(photos, start=1):
        print(f"{out / f'{number}.jpg'}: from {photo.name}")


if __name__ == "__main__":
    main()
