#!/usr/bin/python3
"""tools/make_card.sh refuses what it cannot make a card of, or a folder it
must not write into, names the culprit, and builds nothing: every file is
left as it was, and the output folder is not even made.

Usage: test_refusals.py SOURCE-DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import io
import struct

import make_test_photos

SOURCE = Path(sys.argv[1]).resolve()
MAKE_CARD = SOURCE / "tools" / "make_card.sh"
del sys.argv[1:2]


def truncate(folder, name):
    path = folder / name
    path.write_bytes(path.read_bytes()[:len(path.read_bytes()) // 2])


def remove(folder, name):
    (folder / name).unlink()


def add(folder, name, data=None):
    (folder / name).write_bytes(data if data is not None else (folder / "01-harbour.jpg").read_bytes())


def rename(folder, name, new):
    os.rename(folder / name, os.path.join(os.fsencode(folder), new))


def a_file(case, name, data):
    path = case / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    return path


def jpeg_claiming(size):
    """A small JPEG whose frame claims size: its picture data is missing."""
    from PIL import Image
    stream = io.BytesIO()
    Image.new("L", (8, 8), 128).save(stream, "JPEG")
    data = bytearray(stream.getvalue())
    frame = data.index(b"\xff\xc0")
    data[frame + 5:frame + 9] = struct.pack(">HH", size[1], size[0])
    return bytes(data)


# (name, what is done to the folder of eight good photos, extra arguments
#  (or what makes them from the case's folder and its photos), what the
#  message must name)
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
    # The output folder: only one of its own, and never the photos'.
    ("an output folder holding other files", None,
     lambda case, photos: ["--out", a_file(case, "card/notes.txt", b"mine\n").parent],
     "did not make"),
    ("the photos' folder as the output folder", None, lambda case, photos: ["--out", photos], "the photos' folder"),
    ("an output folder inside the photos' folder", None, lambda case, photos: ["--out", photos / "card"],
     "the photos' folder"),
    ("an output folder holding the photos' folder", None, lambda case, photos: ["--out", case], "the photos' folder"),
    ("an output folder inside the source tree", None, lambda case, photos: ["--out", SOURCE / "card-of-mine"],
     "inside the source tree"),
    ("the committed pictures as the output folder", None, lambda case, photos: ["--out", SOURCE / "resources"],
     "inside the source tree"),
    ("a file as the output folder", None, lambda case, photos: ["--out", a_file(case, "card.txt", b"mine\n")],
     "not a folder"),
    ("an output folder whose path holds a semicolon", None, lambda case, photos: ["--out", case / "a;b"],
     "holds a ;"),
    # The word from a file, and the caption's XML.
    ("a missing word file", None, lambda case, photos: ["--word-file", case / "no-such-file"], "--word-file"),
    ("a word file whose first line is empty", None,
     lambda case, photos: ["--word-file", a_file(case, "word", "\nРанок!\n".encode())], "is empty"),
    ("a word file with a NUL byte", None,
     lambda case, photos: ["--word-file", a_file(case, "word", "Ра\0нок!\n".encode())], "NUL"),
    ("both a word and a word file", None,
     lambda case, photos: ["--word", "Ранок!", "--word-file", a_file(case, "word", b"x\n")], "give one of them"),
    ("a caption with U+FFFE", None, ["--caption", "Зі\ufffeсвятом!"], "--caption holds U+FFFE"),
    # Photos that are not what they seem.
    ("a file name that is not UTF-8", lambda f: rename(f, "03-snow.png", b"03-sn\xf6w.png"), [], "03-sn\\xf6w.png"),
    ("a JPEG whose picture data is missing", lambda f: add(f, "02-dog.jpg", jpeg_claiming((9400, 9400))), [],
     "02-dog.jpg: its picture data is missing"),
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

    def refuse(self, change, arguments, culprit, case=None, cwd=None, photos_name="photos"):
        """Runs make_card on the good photos with change and arguments; checks it refuses naming culprit
        and leaves every file of the case as it was."""
        case = case or Path(tempfile.mkdtemp(dir=self.work))
        photos = case / photos_name
        shutil.copytree(self.good, photos)
        if change:
            change(photos)
        if callable(arguments):
            arguments = arguments(case, photos)
        if "--out" not in arguments:
            arguments = [*arguments, "--out", case / "card"]
        before = snapshot(case)
        outs = [Path(arguments[at + 1]) for at, argument in enumerate(arguments) if argument == "--out"]
        existed = [out.exists() for out in outs]
        result = subprocess.run([str(MAKE_CARD), str(photos if cwd is None else photos_name),
                                 *[os.fsencode(a) if isinstance(a, Path) else a for a in arguments]],
                                capture_output=True, timeout=600, cwd=cwd)
        message = result.stderr.decode(errors="replace")
        self.assertEqual(result.returncode, 1, message)
        self.assertIn(culprit, message)
        after = snapshot(case)
        changed = sorted(path for path in set(before) | set(after) if before.get(path) != after.get(path))
        self.assertEqual(changed, [], "changed, made or deleted")
        for out, was in zip(outs, existed):
            self.assertEqual(out.exists(), was, f"{out} was made or deleted")
        return message

    def test_a_refusal_leaves_an_earlier_card_as_it_was(self):
        # A broken last photo: the seven before it are prepared first.
        case = Path(tempfile.mkdtemp(dir=self.work))
        out = case / "card"
        (out / "builds" / "earlier" / "pictures").mkdir(parents=True)
        (out / ".festcard-card").write_text("A card made by tools/make_card.sh\n")
        for n in range(1, 9):
            (out / "builds" / "earlier" / "pictures" / f"{n}.jpg").write_bytes(b"earlier %d" % n)
        (out / "card").symlink_to("builds/earlier")
        (out / "pictures").symlink_to("card/pictures")
        self.refuse(lambda f: truncate(f, "08-small.jpg"), ["--out", out], "08-small.jpg", case)

    def test_the_originals_stay_when_the_output_folder_holds_them(self):
        # Originals kept in mycard/pictures/, and the card asked for in
        # mycard/ itself: `cd mycard && tools/make_card.sh pictures --out .`
        case = Path(tempfile.mkdtemp(dir=self.work)) / "mycard"
        case.mkdir()
        self.refuse(None, ["--out", "."], "--out", case, cwd=case, photos_name="pictures")


def snapshot(folder):
    """Every path under folder, with what it holds: bytes, link target, or none for a folder."""
    found = {}
    for root, folders, files in os.walk(os.fsencode(folder)):
        for name in folders + files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                found[path] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                found[path] = ("folder", oct(os.stat(path).st_mode))
            else:
                with open(path, "rb") as file:
                    found[path] = ("file", file.read())
    return found


def make_test(change, arguments, culprit):
    def test(self):
        self.refuse(change, arguments, culprit)
    return test


for name, *row in REFUSALS:
    setattr(RefusalsTest, "test_" + name.replace(" ", "_").replace("-", "_").replace("'", ""), make_test(*row))


if __name__ == "__main__":
    unittest.main(verbosity=2)
