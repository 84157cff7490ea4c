#!/usr/bin/python3
"""What a card of one's own carries: its eight pictures, prepared the way the
panes want them, and nothing of the photos' metadata; and, once installed,
desktop entries, metadata and manual pages named with its caption and saying
nothing of the card's own pictures, as its packages' descriptions. Where the Windows cross-build is set
up, the same goes for the programs in the Windows zips.

Usage: test_contents.py PHOTOS CARD-DIR WORD CAPTION
"""

import functools
import gzip
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path
from xml.etree import ElementTree

from make_test_photos import LATITUDE, MARKERS
from season import SEASON

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from no_plaintext_test import encodings  # noqa: E402

PHOTOS, CARD, WORD, CAPTION = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3], sys.argv[4]
del sys.argv[1:5]
NAMES = ["festcard-open", "festcard-locked"]
SOURCE = Path(__file__).resolve().parents[2]


@functools.cache
def windows_set_up():
    ready = subprocess.run([str(SOURCE / "tools" / "windows" / "dependencies.sh"), "--ready"], capture_output=True)
    return ready.returncode == 0


def windows_zip(name):
    return CARD / "windows" / "portable" / f"{name}.zip"


def programs():
    """Each program's file name and contents: the Linux ones, and the Windows ones where they are made."""
    found = {name: (CARD / "app" / name).read_bytes() for name in NAMES}
    if windows_set_up():
        for name in NAMES:
            with zipfile.ZipFile(windows_zip(name)) as archive:
                found[f"{name}.exe"] = archive.read(f"{name}/{name}.exe")
    return found

# The size of each picture made from the test photos: the photo upright,
# cropped to 4:3 around its centre, reduced to 1600 x 1200 when larger.
SIZES = [(1600, 1200), (1200, 900), (800, 600), (1440, 1080), (1000, 750), (1333, 1000), (900, 675), (640, 480)]


def jpeg_streams(data):
    """Every complete JPEG stream in data, from SOI to EOI."""
    streams = []
    for start in (m.start() for m in re.finditer(b"\xff\xd8\xff", data)):
        at = start + 2
        while at + 4 <= len(data) and data[at] == 0xFF:
            marker = data[at + 1]
            at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
            if marker == 0xDA:
                # Entropy-coded data: FF is followed by 00 (a stuffed byte) or a
                # restart marker, until EOI.
                while at + 1 < len(data) and not (data[at] == 0xFF and data[at + 1] not in (0x00, *range(0xD0, 0xD8))):
                    at += 1
                if data[at:at + 2] == b"\xff\xd9":
                    streams.append(data[start:at + 2])
                break
    return streams


def header(stream):
    """(segments before the frame, frame marker, size, components' sampling) of a JPEG stream."""
    segments, at = [], 2
    while True:
        marker = stream[at + 1]
        length = struct.unpack(">H", stream[at + 2:at + 4])[0]
        payload = stream[at + 4:at + 2 + length]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", payload[1:5])
            sampling = [(payload[7 + 3 * i] >> 4, payload[7 + 3 * i] & 15) for i in range(payload[5])]
            return segments, marker, (width, height), sampling
        if 0xE0 <= marker <= 0xEF or marker == 0xFE:
            segments.append((marker, payload[:5]))
        at += 2 + length


def rationals(values, order):
    return b"".join(struct.pack(order + "II", *value) for value in values)


class ContentsTest(unittest.TestCase):
    def test_the_pictures_are_plain_baseline_jfif_4_3_at_most_1600_by_1200(self):
        for number, size in enumerate(SIZES, start=1):
            with self.subTest(picture=number):
                segments, frame, actual, sampling = header((CARD / "pictures" / f"{number}.jpg").read_bytes())
                self.assertEqual(segments, [(0xE0, b"JFIF\0")], "only the JFIF header")
                self.assertEqual(frame, 0xC0, "baseline")
                self.assertEqual(sampling, [(2, 2), (1, 1), (1, 1)], "4:2:0")
                self.assertEqual(actual, size)

    def test_each_program_carries_the_eight_pictures(self):
        pictures = sorted((CARD / "pictures" / f"{n}.jpg").read_bytes() for n in range(1, 9))
        for name, data in programs().items():
            with self.subTest(program=name):
                self.assertEqual(sorted(jpeg_streams(data)), pictures)

    def test_no_metadata_of_the_photos_is_in_the_programs(self):
        latitude = [rationals(LATITUDE, order) for order in ("<", ">")]
        photos = b"".join(path.read_bytes() for path in PHOTOS.iterdir())
        # The scan finds what was planted where it is known to be.
        profile = [b"ICC_PROFILE\0"]
        for needle in MARKERS + profile:
            self.assertTrue(needle in photos, f"{needle!r} is not in the photos")
        self.assertTrue(any(needle in photos for needle in latitude), "the GPS latitude")
        for name, data in programs().items():
            for needle in MARKERS + latitude + profile:
                with self.subTest(program=name, planted=needle):
                    self.assertFalse(needle in data, f"{needle!r} is in {name}")
            for number, stream in enumerate(jpeg_streams(data)):
                self.assertFalse(b"Exif\0" in stream, f"an Exif block in picture stream {number} of {name}")

    def test_no_path_of_the_machine_that_built_it_is_in_the_programs(self):
        # Debug information would carry the build folder's path, and with it
        # the name of the user who made the card.
        for name, data in programs().items():
            for path in (CARD.resolve(), PHOTOS.resolve()):
                with self.subTest(program=name, path=path):
                    self.assertFalse(str(path).encode() in data, f"{path} is in {name}")

    def test_no_form_of_the_word_is_in_the_programs(self):
        # The Linux programs' installed files are no_plaintext_test's; this
        # is for the Windows ones.
        for name, data in programs().items():
            for encoding, needle in encodings(WORD).items():
                with self.subTest(program=name, encoding=encoding):
                    self.assertFalse(needle in data, f"the word is in {name} as {encoding}")

    def test_every_file_holding_the_word_is_the_users_alone(self):
        # In the Linux and the Windows build folders alike.
        holding = []
        for path in (CARD / "card").resolve().rglob("*"):
            if path.is_file() and not path.is_symlink() and WORD.encode() in path.read_bytes():
                holding.append(path)
                with self.subTest(path=str(path.relative_to(CARD.resolve()))):
                    self.assertEqual(path.stat().st_mode & 0o077, 0, oct(path.stat().st_mode))
        self.assertTrue(holding, "no file holds the word: the scan finds nothing")

    def test_the_linux_programs_carry_no_symbols(self):
        # The salt and the hash would have names.
        for name in NAMES:
            with self.subTest(program=name):
                result = subprocess.run(["nm", str(CARD / "app" / name)], capture_output=True, text=True)
                self.assertEqual(result.stdout, "")
                self.assertIn("no symbols", result.stderr)

    def test_the_windows_programs_are_built_with_the_cards_settings(self):
        # What the Wine tests run them with (own_card_wine_*), they read from there.
        if not windows_set_up():
            self.skipTest("the Windows cross-build is not set up")
        cache = (CARD / "windows" / "CMakeCache.txt").read_text(encoding="utf-8")
        settings = dict(re.findall(r"^(UnlockWord|CardCaption|CardPictures):\w+=(.*)$", cache, re.MULTILINE))
        self.assertEqual(settings, {"UnlockWord": WORD, "CardCaption": CAPTION,
                                    "CardPictures": str((CARD / "pictures").resolve())})

    def test_the_windows_zips_are_made_where_the_cross_build_is_set_up(self):
        for name in NAMES:
            with self.subTest(program=name):
                self.assertEqual(windows_zip(name).is_file(), windows_set_up())

    def test_installed_desktop_entries_are_named_with_the_caption(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", str(CARD), "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
            entries = sorted(Path(prefix, "share", "applications").glob("*.desktop"))
            self.assertEqual(len(entries), 2)
            for entry in entries:
                with self.subTest(entry=entry.name):
                    lines = entry.read_text(encoding="utf-8").splitlines()
                    names = [line for line in lines if re.match(r"(Name|X-GNOME-FullName)(\[\w+\])?=", line)]
                    self.assertIn(f"Name={CAPTION}", names)
                    self.assertTrue(names and all(line.split("=", 1)[1].startswith(CAPTION) for line in names), names)
                    if shutil.which("desktop-file-validate"):
                        result = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
                        self.assertEqual(result.stdout + result.stderr, "")
                    self.assertIsNone(SEASON.search("\n".join(lines)))
            metainfos = sorted(Path(prefix, "share", "metainfo").glob("*.xml"))
            self.assertEqual(len(metainfos), 2)
            for metainfo in metainfos:
                self.assertEqual(ElementTree.parse(metainfo).getroot().findtext("name"), CAPTION, metainfo.name)
                self.assertIsNone(SEASON.search(metainfo.read_text(encoding="utf-8")), metainfo.name)
            for name in NAMES:
                with self.subTest(manual=name):
                    manual = gzip.decompress(Path(prefix, "share", "man", "man1", f"{name}.1.gz").read_bytes())
                    self.assertIn(f"captioned \\(lq{CAPTION}\\(rq", manual.decode())
                    self.assertIsNone(SEASON.search(manual.decode()))

    def test_package_descriptions_name_the_caption(self):
        config = (CARD / "card" / "CPackConfig.cmake").read_text(encoding="utf-8")
        for name in NAMES:
            with self.subTest(package=name):
                found = re.search(rf'set\(CPACK_DEBIAN_{name.upper()}_DESCRIPTION "((?:[^"\\]|\\.)*)"\)', config)
                self.assertIsNotNone(found)
                self.assertIn(f"captioned “{CAPTION}”", found.group(1))
                self.assertIsNone(SEASON.search(found.group(1)), found.group(1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
