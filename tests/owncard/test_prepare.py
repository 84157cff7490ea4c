#!/usr/bin/python3
"""The photo step of make_card (tools/makecard/photos.py) on the kinds of pixels photos come in beyond the
test card's own: transparency (laid on white), palettes, 16-bit and 1-bit
grey, and sizes around the 1600 x 1200 limit; on the sizes cameras make, up
to 200 million pixels; and on JPEG streams made to look like photos. Every
preparation runs with its address space limited to 1 GiB.

Usage: test_prepare.py SOURCE-DIR
"""

import io
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib
from pathlib import Path

from PIL import Image, ImageChops, ImageStat

PREPARE = Path(sys.argv[1]) / "tools" / "makecard" / "photos.py"
del sys.argv[1:2]
# Mean difference per channel (0 to 255) left by one JPEG encoding.
TOLERANCE = 2.5
ADDRESS_SPACE = 1 << 30


# A 200 MP colour photo decoded whole takes 600 MB; at a reduced scale, a
# small part of that.
BOUNDED = 400 << 20


class Prepared:
    """A run of the preparation under the address-space limit: its exit code, messages, seconds and peak memory."""

    def __init__(self, photos, out):
        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))
        with tempfile.TemporaryFile() as messages:
            start = time.monotonic()
            process = subprocess.Popen([str(PREPARE), str(photos), str(out)], stdout=subprocess.DEVNULL,
                                       stderr=messages, preexec_fn=limited)
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = self.returncode = os.waitstatus_to_exitcode(status)
            self.seconds = time.monotonic() - start
            self.peak = usage.ru_maxrss * 1024
            messages.seek(0)
            self.stderr = messages.read().decode(errors="replace")
        print(f"\n{photos.name}: {self.seconds:.1f} s, peak resident {self.peak >> 20} MiB", file=sys.stderr)


def scene(size, mode="RGB"):
    """Colour ramps across and down, as RGB, in mode."""
    across = Image.linear_gradient("L").rotate(90).resize(size)
    down = Image.linear_gradient("L").resize(size)
    return Image.merge("RGB", (across, down, Image.new("L", size, 128))).convert(mode)


def with_alpha(size, mode):
    image = scene(size).convert("RGBA")
    image.putalpha(Image.linear_gradient("L").resize(size))
    return image.convert(mode)


def sixteen_bit_grey(size):
    # Values 0 to 65535: a picture that only used the low byte would come out black.
    ramp = Image.linear_gradient("L").resize(size)
    return ramp.point(lambda v: v * 257, "I").convert("I;16")


def sixteen_bit_grey_with_transparent_value(size):
    """A 16-bit grey PNG whose middle third is the one value its tRNS makes transparent."""
    ramp = Image.linear_gradient("L").resize(size).point(lambda v: v * 250 + 1000, "I")
    ramp.paste(Image.new("I", (size[0] // 3, size[1]), KEY), (size[0] // 3, 0))
    stream = io.BytesIO()
    ramp.convert("I;16").save(stream, "PNG")
    data = stream.getvalue()
    header_end = 8 + 25  # signature and IHDR
    transparency = struct.pack(">H", KEY)
    chunk = struct.pack(">I", len(transparency)) + b"tRNS" + transparency
    chunk += struct.pack(">I", zlib.crc32(b"tRNS" + transparency))
    return data[:header_end] + chunk + data[header_end:]


KEY = 0x1234


def white_where_transparent(size):
    ramp = Image.linear_gradient("L").resize(size).point(lambda v: (v * 250 + 1000) / 256, "I").convert("L")
    ramp.paste(Image.new("L", (size[0] // 3, size[1]), 255), (size[0] // 3, 0))
    return ramp.convert("RGB")


def multi_picture(photo, second):
    """A JPEG followed by a second picture, as phones write them (Multi-Picture Format)."""
    stream = io.BytesIO()
    photo.save(stream, "MPO", save_all=True, append_images=[second], quality=95)
    return stream.getvalue()


def on_white(image):
    rgba = image.convert("RGBA")
    return Image.alpha_composite(Image.new("RGBA", rgba.size, "white"), rgba).convert("RGB")


# (name, the photo, its format, the picture expected, as Pillow makes it here)
PHOTOS = [
    ("transparent RGBA PNG", lambda: with_alpha((400, 300), "RGBA"), "PNG", lambda p: on_white(p)),
    ("transparent grey PNG", lambda: with_alpha((400, 300), "LA"), "PNG", lambda p: on_white(p)),
    ("palette PNG", lambda: scene((400, 300)).quantize(64), "PNG", lambda p: p.convert("RGB")),
    ("transparent WebP", lambda: with_alpha((400, 300), "RGBA"), "WEBP", lambda p: on_white(p)),
    ("16-bit grey PNG", lambda: sixteen_bit_grey((400, 300)), "PNG",
     lambda p: p.point(lambda v: v / 256, "I").convert("L").convert("RGB")),
    ("16-bit grey PNG with a transparent value", lambda: sixteen_bit_grey_with_transparent_value((400, 300)), "PNG",
     lambda p: white_where_transparent((400, 300))),
    ("1-bit PNG", lambda: scene((400, 300), "L").convert("1"), "PNG", lambda p: p.convert("RGB")),
    ("a pixel over the limit", lambda: scene((1602, 1201)), "PNG",
     lambda p: p.crop((0, 0, 1601, 1201)).resize((1600, 1200), Image.Resampling.LANCZOS)),
    ("at the limit", lambda: scene((1600, 1200)), "PNG", lambda p: p),
    ("a phone JPEG with a second picture", lambda: multi_picture(scene((400, 300)), Image.new("RGB", (64, 48))),
     "JPEG", lambda p: p.convert("RGB")),
]
# Sizes cameras and phones make, each a JPEG (4:3, reduced to 1600 x 1200):
# 100 and 200 million pixels in colour (a 200 MP colour photo decoded whole
# takes 600 MB), 108 million in grey.
CAMERAS = [
    ("100 MP", (11648, 8736), "RGB"),
    ("108 MP", (12000, 9000), "L"),
    ("200 MP", (16320, 12240), "RGB"),
]


def small_photo(number):
    return scene((400 + number, 300), "RGB")


def scan_bomb():
    """A progressive JPEG followed by 30 000 empty scans: each makes the decoder pass over the whole picture."""
    stream = io.BytesIO()
    scene((2000, 1500)).save(stream, "JPEG", progressive=True)
    data = stream.getvalue()
    empty_scan = b"\xff\xda" + struct.pack(">HBBBBBB", 8, 1, 1, 0x00, 1, 63, 0x00)
    return data[:-2] + empty_scan * 30000 + data[-2:]


def data_missing():
    """948 bytes of JPEG whose frame claims 9400 x 9400 pixels."""
    stream = io.BytesIO()
    Image.new("L", (16, 16), 128).save(stream, "JPEG")
    data = bytearray(stream.getvalue())
    frame = data.index(b"\xff\xc0")
    data[frame + 5:frame + 9] = struct.pack(">HH", 9400, 9400)
    return bytes(data)


def png_of(size):
    stream = io.BytesIO()
    Image.new("L", size, 200).save(stream, "PNG", compress_level=1)
    return stream.getvalue()


# (name, the stream, what the refusal says of it)
STREAMS = [
    ("a JPEG with 30 000 empty scans", scan_bomb, "scans"),
    ("a JPEG whose picture data is missing", data_missing, "its picture data is missing"),
    # Decoded whole, as PNG is, 9400 x 9400 took 1.0 to 1.4 GB.
    ("a PNG of 9400 x 9400 pixels", lambda: png_of((9400, 9400)), "more than the 50 million"),
]


class PrepareTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="festcard-prepare-"))
        cls.expected = {}
        # Eight photos to a folder, the last one filled up with small ones.
        for first in range(0, len(PHOTOS), 8):
            photos = cls.work / f"photos-{first // 8}"
            photos.mkdir()
            for number, (name, make, kind, expect) in enumerate(PHOTOS[first:first + 8], start=1):
                path = photos / f"{number}.{kind.lower()}"
                made = make()
                if isinstance(made, bytes):
                    path.write_bytes(made)
                else:
                    made.save(path, kind, **({"lossless": True} if kind == "WEBP" else {}))
                with Image.open(path) as photo:
                    photo.load()
                    cls.expected[name] = expect(photo).convert("RGB")
            for number in range(len(PHOTOS[first:first + 8]) + 1, 9):
                small_photo(number).save(photos / f"{number}.jpg", "JPEG")
            result = Prepared(photos, cls.work / f"pictures-{first // 8}")
            if result.returncode:
                raise RuntimeError(result.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_camera_sizes_in_bounded_memory(self):
        photos = self.work / "camera"
        photos.mkdir()
        for number, (name, size, mode) in enumerate(CAMERAS, start=1):
            # Made from the picture it should give, so that making it takes
            # no more memory than the photo itself.
            scene((1600, 1200), mode).resize(size, Image.Resampling.NEAREST).save(photos / f"{number}.jpg", "JPEG",
                                                                                quality=85)
        for number in range(len(CAMERAS) + 1, 9):
            small_photo(number).save(photos / f"{number}.jpg", "JPEG", quality=95)
        result = Prepared(photos, self.work / "camera-pictures")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertLess(result.peak, BOUNDED, "the photos were decoded at full size")
        for number, (name, size, mode) in enumerate(CAMERAS, start=1):
            with self.subTest(name), Image.open(self.work / "camera-pictures" / f"{number}.jpg") as picture:
                self.assertEqual(picture.size, (1600, 1200))
                expected = scene((1600, 1200), mode).convert("RGB")
                difference = sum(ImageStat.Stat(ImageChops.difference(picture.convert("RGB"), expected)).mean) / 3
                self.assertLessEqual(difference, TOLERANCE)

    def test_streams_that_only_look_like_photos_are_refused(self):
        for name, make, said in STREAMS:
            with self.subTest(name):
                photos = Path(tempfile.mkdtemp(dir=self.work)) / "photos"
                photos.mkdir()
                for number in range(1, 8):
                    small_photo(number).save(photos / f"{number}.jpg", "JPEG")
                (photos / "8-odd.jpg").write_bytes(make())
                result = Prepared(photos, photos.parent / "pictures")
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("8-odd.jpg: ", result.stderr)
                self.assertIn(said, result.stderr)
                self.assertFalse((photos.parent / "pictures").exists())


def make_test(number, name):
    def test(self):
        folder, number_in_it = divmod(number - 1, 8)
        with Image.open(self.work / f"pictures-{folder}" / f"{number_in_it + 1}.jpg") as picture:
            self.assertEqual(picture.format, "JPEG")
            self.assertEqual(picture.mode, "RGB")
            expected = self.expected[name]
            self.assertEqual(picture.size, expected.size)
            difference = sum(ImageStat.Stat(ImageChops.difference(picture.convert("RGB"), expected)).mean) / 3
            self.assertLessEqual(difference, TOLERANCE)
    return test


for number, (name, *_) in enumerate(PHOTOS, start=1):
    setattr(PrepareTest, "test_" + name.replace(" ", "_").replace("-", "_"), make_test(number, name))


if __name__ == "__main__":
    unittest.main(verbosity=2)
