#!/usr/bin/python3
"""The card made of all the table's words (words.py) on the screen: its
locked card opens on the whole word pasted into the field, composed (NFC,
as a keyboard sends it) or decomposed, and not on the word less its last
character; both windows
show the caption as written, [*] and all.

Usage: test_words_on_screen.py CARD-DIR
"""

import os
import sys
import unicodedata
import unittest
from pathlib import Path

CARD = Path(sys.argv[1])
del sys.argv[1:2]
os.environ["FESTCARD_OPEN"] = str(CARD / "app" / "festcard-open")
os.environ["FESTCARD_LOCKED"] = str(CARD / "app" / "festcard-locked")
os.environ["FESTCARD_PICTURES"] = str(CARD / "pictures")
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))

import xcard  # noqa: E402
from words import CAPTION, WORD  # noqa: E402


class WordsCardTest(xcard.CardTestCase):
    def paste(self, card, text):
        card.click_field()
        with card.server.clipboard(text):
            card.server.key("ctrl+v")
            card.click_track("right")

    def test_the_locked_card_opens_on_the_whole_word_pasted(self):
        card = self.start("festcard-locked")
        card.wait_for_state("the first state", picture=0, slider=1, field=0)
        typed = unicodedata.normalize("NFC", WORD)
        self.paste(card, typed[:-1])
        # Emptied after the click: the click came, and left the card locked.
        card.server.key("ctrl+a", "BackSpace")
        card.wait_for_state("the word less its last character pasted, then cleared", picture=0, slider=1, field=0)
        self.paste(card, typed)
        card.wait_for_state("the whole word pasted, then a click beside the thumb", picture=3, slider=3)

    def test_the_locked_card_opens_on_the_word_pasted_decomposed(self):
        # As some tools and copies give text: И and a combining breve for Й.
        card = self.start("festcard-locked")
        card.wait_for_state("the first state", picture=0, slider=1, field=0)
        decomposed = unicodedata.normalize("NFD", WORD)
        self.assertNotEqual(decomposed, unicodedata.normalize("NFC", WORD))
        self.paste(card, decomposed)
        card.wait_for_state("the decomposed word pasted, then a click beside the thumb", picture=3, slider=3)

    def test_both_windows_show_the_caption_as_written(self):
        for program in ("festcard-open", "festcard-locked"):
            card = self.start(program)
            self.assertEqual(card.frame.name, CAPTION, program)
            self.assertEqual(set(card.names().values()), {CAPTION}, program)
            card.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
