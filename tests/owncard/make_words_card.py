#!/usr/bin/python3
"""Makes the card that opens on all the table's words at once (words.WORD):
the test photos into DIR/photos, the word into DIR/word, and from them, with
tools/make_card.sh --word-file, the card into DIR/card, for Linux only.

Usage: tests/owncard/make_words_card.py DIR
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

import make_test_photos
from words import CAPTION, WORD

SOURCE = Path(__file__).resolve().parents[2]


def main():
    folder = Path(sys.argv[1])
    shutil.rmtree(folder / "photos", ignore_errors=True)
    make_test_photos.make(folder / "photos")
    word_file = folder / "word"
    word_file.write_bytes(WORD.encode() + b"\n")
    word_file.chmod(0o600)
    # No Windows cache here: the Windows programs are the other card's to test.
    environment = dict(os.environ, FESTCARD_WINDOWS_CACHE=str(folder / "no-windows"))
    subprocess.run([str(SOURCE / "tools" / "make_card.sh"), str(folder / "photos"), "--word-file", str(word_file),
                    "--caption", CAPTION, "--out", str(folder / "card")], check=True, env=environment)


if __name__ == "__main__":
    main()
