#!/usr/bin/python3
"""The unlock-word hasher takes every word of the table (words.py) byte for
byte, composed (NFC): what it writes opens on the word as a keyboard sends
it, composed, and on nothing one character away. Its salt is drawn once for
each word and kept: the same word hashed again with the salt file it wrote
gives the same header, another word or a damaged file a new salt, and the
salt the tree keeps for the card's own word is taken as it is.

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

SOURCE = Path(__file__).resolve().parent.parent.parent
OWN_WORD = "Ранок!"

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

    def hashed(self, word, salt=None):
        """The header's values for word, its salt kept in salt (a salt drawn afresh where None)."""
        source, header = self.work / "word", self.work / "unlockwordhash.h"
        if salt is None:
            salt = self.work / "fresh.salt"
            salt.unlink(missing_ok=True)
        source.write_bytes(word.encode())
        subprocess.run([HASHER, str(source), str(salt), str(header)], check=True)
        return header_values(header.read_text())

    def test_the_salt_is_kept_for_its_word_only(self):
        # (what is hashed after the word, whether the first salt is taken again)
        cases = [
            ("the same word again", lambda salt: None, WORD, True),
            ("another word", lambda salt: None, WORD[:-1], False),
            ("the same word, its salt file cut short", lambda salt: salt.write_text(salt.read_text()[:40]), WORD, False),
            ("the same word, its salt file holding another hash",
             lambda salt: salt.write_text(salt.read_text()[:33] + "0" * 64 + "\n"), WORD, False),
        ]
        for name, damage, again, same in cases:
            with self.subTest(name):
                salt = self.work / "kept.salt"
                salt.unlink(missing_ok=True)
                first = self.hashed(WORD, salt)
                damage(salt)
                second = self.hashed(again, salt)
                self.assertEqual(first[1]["kSalt"] == second[1]["kSalt"], same, "the salt taken again")
                self.assertTrue(opens(second, again), "the header opens on the word it was made for")
                # The file now keeps the salt of the word hashed last.
                self.assertEqual(self.hashed(again, salt)[1]["kSalt"], second[1]["kSalt"])

    def test_the_trees_salt_is_the_card_words_and_is_taken_as_it_is(self):
        kept = SOURCE / "card" / "unlockword.salt"
        salt = self.work / "tree.salt"
        shutil.copyfile(kept, salt)
        header = self.hashed(OWN_WORD, salt)
        self.assertEqual(header[1]["kSalt"].hex(), kept.read_text().split()[0])
        self.assertTrue(opens(header, OWN_WORD))
        self.assertEqual(salt.read_bytes(), kept.read_bytes(), "the salt file rewritten")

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
        result = subprocess.run([HASHER, str(source), str(self.work / "bad.salt"), str(self.work / "bad.h")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("not UTF-8", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
