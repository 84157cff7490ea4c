#!/usr/bin/python3
"""The unlock-word hasher takes every word of the table (words.py) byte for
byte, composed (NFC): what it writes opens on the word as a keyboard sends
it, composed, and on nothing one character away.

Usage: test_word_table.py UNLOCKWORDHASH

The header it writes is checked with libsodium's own Argon2id, as the card
checks a typed word.
"""

import ctypes
import ctypes.util
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest
from pathlib import Path

from words import WORD, WORDS

HASHER = sys.argv[1]
del sys.argv[1:2]
sodium = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
if sodium.sodium_init() < 0:
    raise RuntimeError("libsodium cannot be initialised")


def header_values(text):
    """kOpsLimit, kMemLimit, kAlgorithm, kSalt and kHash of a header the hasher wrote."""
    numbers = {name: int(value) for name, value in re.findall(r"(kOpsLimit|kMemLimit|kAlgorithm) = (\d+)", text)}
    arrays = {name: bytes(int(b, 16) for b in re.findall(r"0x([0-9a-f]{2})", body))
              for name, body in re.findall(r"(kSalt|kHash)\[\d+\] = \{([^}]*)\}", text)}
    return numbers, arrays


def opens(header, text):
    """Whether text, composed as the card composes what is typed, opens on the header's hash."""
    numbers, arrays = header
    candidate = unicodedata.normalize("NFC", text).encode()
    derived = ctypes.create_string_buffer(len(arrays["kHash"]))
    if sodium.crypto_pwhash(derived, ctypes.c_ulonglong(len(arrays["kHash"])), candidate,
                            ctypes.c_ulonglong(len(candidate)), arrays["kSalt"],
                            ctypes.c_ulonglong(numbers["kOpsLimit"]), ctypes.c_size_t(numbers["kMemLimit"]),
                            ctypes.c_int(numbers["kAlgorithm"])) != 0:
        raise MemoryError("crypto_pwhash")
    return derived.raw == arrays["kHash"]


class WordTableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="festcard-words-"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def hashed(self, word):
        source, header = self.work / "word", self.work / "unlockwordhash.h"
        source.write_bytes(word.encode())
        subprocess.run([HASHER, str(source), str(header)], check=True)
        return header_values(header.read_text())

    def test_each_word_opens_its_hash_and_nothing_one_character_away(self):
        for name, word in [*WORDS, ("all of them", WORD)]:
            with self.subTest(name):
                header = self.hashed(word)
                self.assertTrue(opens(header, word), "the word itself")
                self.assertTrue(opens(header, unicodedata.normalize("NFC", word)), "the word as a keyboard sends it")
                for miss in (word[:-1], word + word[-1], " " + word):
                    self.assertFalse(opens(header, miss), repr(miss[:20]))

    def test_a_decomposed_word_is_hashed_composed(self):
        decomposed = unicodedata.normalize("NFD", "Й")
        self.assertNotEqual(decomposed, "Й")
        self.assertTrue(opens(self.hashed(decomposed), "Й"))

    def test_text_that_is_not_utf8_is_refused(self):
        source = self.work / "bad-word"
        source.write_bytes(b"\xed\xa0\x80x")
        result = subprocess.run([HASHER, str(source), str(self.work / "bad.h")], capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("not UTF-8", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
