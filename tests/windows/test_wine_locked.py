#!/usr/bin/env python3
"""festcard-locked.exe under Wine: an empty picture area and a dead slider,
near misses of the word refused, the word unlocking at its last character,
then the arrow keys showing pictures 2 and 1. The word is the one the
program was built with."""

import os
import sys
import unittest
from pathlib import Path

import winecard

WORD = winecard.unlock_word()

# The Linux gate test's way of seeing that a click changed nothing; it reads
# its word from the environment.
os.environ["FESTCARD_UNLOCK_WORD"] = WORD
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from test_gate import MARK, check_locked  # noqa: E402


def near_misses(word):
    """(name, text) of words one slip away from the word."""
    misses = [
        ("without its last character", word[:-1]),
        ("with its first character doubled", word[0] + word),
        ("after a space", " " + word),
        ("with the case of its first letter changed", word[0].swapcase() + word[1:]),
    ]
    return [(name, text) for name, text in misses if text != word]


class WineLockedCardTest(winecard.WineCardTestCase):
    def start_locked(self):
        card = self.start("festcard-locked")
        card.wait_for_state("the start", picture=0, slider=1, field=0)
        return card

    def test_empty_and_dead_until_the_word(self):
        card = self.start_locked()
        card.click_track("right")
        card.server.key("Right")
        card.click_field()
        card.server.type(MARK)
        card.wait_for_state("clicks and keys before anything is typed", picture=0, slider=1, field=1)
        check_locked(card)

    def test_the_word_unlocks_at_its_last_character(self):
        card = self.start_locked()
        card.click_field()
        card.server.type(WORD[:-1])
        card.wait_for_state("all but the last character", picture=0, slider=1, field=len(WORD) - 1)
        check_locked(card)
        card.server.type(WORD[-1])
        card.wait_for_state("the last character", picture=0, slider=1, field=len(WORD))
        card.server.key("Tab", "Right")
        card.wait_for_state("Right on the unlocked slider", picture=2, slider=2, field=len(WORD))
        card.server.key("Left")
        card.wait_for_state("Left on the unlocked slider", picture=1, slider=1, field=len(WORD))


def make_near_miss_test(text):
    def test(self):
        card = self.start_locked()
        card.click_field()
        card.server.type(text)
        card.wait_for_state("the near miss typed", picture=0, slider=1, field=len(text))
        check_locked(card)
    return test


winecard.xcard.add_table(WineLockedCardTest, [("refused: " + name, text) for name, text in near_misses(WORD)],
                         make_near_miss_test)


if __name__ == "__main__":
    unittest.main(verbosity=2)
