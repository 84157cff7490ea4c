#!/usr/bin/python3
"""tools/prepare_photos.py on the kinds of pixels photos come in beyond the
test card's own: transparency (laid on white), palettes, 16-bit and 1-bit
grey, and sizes around the 1600 x 1200 limit.

Usage: test_prepare.py SOURCE-DIR
"""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image, ImageChops, ImageStat

PREPARE = Path(sys.argv[1]) / "tools" / "prepare_photos.py"
del sys.argv[1:2]
# Mean difference per channel (0 to 255) left by one JPEG encoding.
TOLERANCE = 2.5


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
    ("1-bit PNG", lambda: scene((400, 300), "L").convert("1"), "PNG", lambda p: p.convert("RGB")),
    ("a pixel over the limit", lambda: scene((1602, 1201)), "PNG",
     lambda p: p.crop((0, 0, 1601, 1201)).resize((1600, 1200), Image.Resampling.LANCZOS)),
    ("at the limit", lambda: scene((1600, 1200)), "PNG", lambda p: p),
]


class PrepareTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="festcard-prepare-"))
        photos = cls.work / "photos"
        photos.mkdir()
        cls.expected = {}
        for number, (name, make, kind, expect) in enumerate(PHOTOS, start=1):
            path = photos / f"{number}.{kind.lower()}"
            make().save(path, kind, **({"lossless": True} if kind == "WEBP" else {}))
            with Image.open(path) as photo:
                photo.load()
                cls.expected[name] = expect(photo).convert("RGB")
        subprocess.run([str(PREPARE), str(photos), str(cls.work / "pictures")], check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)


def make_test(number, name):
    def test(self):
        with Image.open(self.work / "pictures" / f"{number}.jpg") as picture:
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
