#!/usr/bin/python3
"""tools/make_card.sh refuses what it cannot make a card of, names the
culprit, and builds nothing: the output folder is not even made.

Usage: test_refusals.py SOURCE-DIR
"""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import make_test_photos

MAKE_CARD = Path(sys.argv[1]) / "tools" / "make_card.sh"
del sys.argv[1:2]


def truncate(folder, name):
    path = folder / name
    path.write_bytes(path.read_bytes()[:len(path.read_bytes()) // 2])


def remove(folder, name):
    (folder / name).unlink()


def add(folder, name, data=None):
    (folder / name).write_bytes(data if data is not None else (folder / "01-harbour.jpg").read_bytes())


# (name, what is done to the folder of eight good photos, extra arguments,
#  what the message must name)
REFUSALS = [
    ("a broken photo", lambda f: truncate(f, "02-dog.jpg"), [], "02-dog.jpg"),
    ("seven photos", lambda f: remove(f, "08-small.jpg"), [], "holds 7 photos"),
    ("a ninth photo", lambda f: add(f, "09-extra.jpg"), [], "09-extra.jpg"),
    ("a text file among the photos", lambda f: (remove(f, "05-window.jpg"), add(f, "05-notes.txt", b"hello\n")),
     [], "05-notes.txt"),
    ("a GIF", lambda f: (remove(f, "05-window.jpg"), add(f, "05-window.gif", b"GIF89a\1\0\1\0\0\0\0;")),
     [], "05-window.gif"),
    ("an empty word", None, ["--word", ""], "--word is empty"),
    ("an empty caption", None, ["--caption", ""], "--caption is empty"),
    ("a caption of invalid UTF-8", None, ["--caption", b"\xd0\x97\xff \xd1\x81"], "--caption is not valid UTF-8"),
    ("a word of invalid UTF-8", None, ["--word", b"\xed\xa0\x80"], "--word is not valid UTF-8"),
    ("a word with a line break", None, ["--word", "Ранок\n!"], "--word holds a control character"),
]


class RefusalsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="festcard-refusals-"))
        cls.good = cls.work / "good"
        make_test_photos.make(cls.good)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def refuse(self, change, arguments, culprit, out=None):
        case = Path(tempfile.mkdtemp(dir=self.work))
        photos = case / "photos"
        shutil.copytree(self.good, photos)
        if change:
            change(photos)
        out = out or case / "card"
        result = subprocess.run([str(MAKE_CARD), str(photos), *arguments, "--out", str(out)],
                                capture_output=True, timeout=600)
        message = result.stderr.decode(errors="replace")
        self.assertEqual(result.returncode, 1, message)
        self.assertIn(culprit, message)

    def check(self, change, arguments, culprit):
        out = Path(tempfile.mkdtemp(dir=self.work)) / "card"
        self.refuse(change, arguments, culprit, out)
        self.assertFalse(out.exists(), "the output folder was made")

    def test_a_refusal_leaves_an_earlier_card_as_it_was(self):
        # A broken last photo: the seven before it are prepared first.
        out = Path(tempfile.mkdtemp(dir=self.work)) / "card"
        (out / "pictures").mkdir(parents=True)
        for n in range(1, 9):
            (out / "pictures" / f"{n}.jpg").write_bytes(b"earlier %d" % n)
        before = {path: path.read_bytes() for path in out.rglob("*") if path.is_file()}
        self.refuse(lambda f: truncate(f, "08-small.jpg"), [], "08-small.jpg", out)
        self.assertEqual({path: path.read_bytes() for path in out.rglob("*") if path.is_file()}, before)
        self.assertEqual(sorted(out.rglob("*")), sorted(set(before) | {out / "pictures"}))


def make_test(change, arguments, culprit):
    def test(self):
        self.check(change, arguments, culprit)
    return test


for name, *row in REFUSALS:
    setattr(RefusalsTest, "test_" + name.replace(" ", "_").replace("-", "_"), make_test(*row))


if __name__ == "__main__":
    unittest.main(verbosity=2)
