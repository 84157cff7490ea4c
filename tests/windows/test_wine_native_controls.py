#!/usr/bin/env python3
"""The cards' slider, password field and caption beside the platform's own
trackbar, single-line field and static text (nativecontrols.exe, set up as
the card's are), under the same Wine: the same keys and wheel notches leave
both sliders at the same positions, the same pasted texts leave both fields
with the same text, the card unlocking where that text is the word, and the
caption "Пароль" is written in the same face as the system writes it."""

import os
import sys
import unittest
from pathlib import Path

import winecard

WORD = winecard.unlock_word()

os.environ["FESTCARD_UNLOCK_WORD"] = WORD
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from test_gate import check_locked  # noqa: E402

# (what is done, xdotool's words for it), from position 1, one after another.
# Each step that leaves the native trackbar where it was is followed by one
# that moves it, so that a card that moved there shows it.
SLIDER_STEPS = [
    ("Right", ["key", "Right"]),
    ("Down", ["key", "Down"]),
    ("Page Down", ["key", "Next"]),
    ("Up", ["key", "Up"]),
    ("Left", ["key", "Left"]),
    ("Page Up", ["key", "Prior"]),
    ("Page Up at the first position", ["key", "Prior"]),
    ("Page Down from the first position", ["key", "Next"]),
    ("a wheel notch away from the user", ["click", "4"]),
    ("End", ["key", "End"]),
    ("Right at the last position", ["key", "Right"]),
    ("Down at the last position", ["key", "Down"]),
    ("a wheel notch towards the user", ["click", "5"]),
    ("Left from the last position", ["key", "Left"]),
    ("Home", ["key", "Home"]),
    ("Up at the first position", ["key", "Up"]),
    ("Left at the first position", ["key", "Left"]),
    ("a wheel notch towards the user at the first position", ["click", "5"]),
    ("Right from the first position", ["key", "Right"]),
]

# (name, the text on the clipboard); each pasted into an empty field.
PASTES = [
    ("a copied line, the word and its line break", WORD + "\n"),
    ("the word and a Windows line break", WORD + "\r\n"),
    ("the word's line and another", WORD + "\nдругий рядок"),
    ("a line break, then the word", "\n" + WORD),
    ("the word, a lone carriage return, more", WORD + "\r!"),
    ("the word alone", WORD),
]


# The card's caption, with room round it, short of the field to its right.
CARD_CAPTION = (586, 619, 58, 23)
# A pixel of text: clearly darker than the window's background.
INK = 128


def ink(image):
    """The text an image shows, as the set of its dark pixels, taken from
    the top-left corner of the text."""
    dark = {(x, y) for y in range(image.pil.height) for x in range(image.pil.width) if min(image.pixel(x, y)) < INK}
    if not dark:
        return set()
    left, top = min(x for x, _ in dark), min(y for _, y in dark)
    return {(x - left, y - top) for x, y in dark}


def strays(ink_pixels, other):
    """The pixels of one text with none of the other's within a pixel: the
    same face set out by another program may fall a pixel apart."""
    return [(x, y) for x, y in ink_pixels
            if not any((x + dx, y + dy) in other for dx in (-1, 0, 1) for dy in (-1, 0, 1))]


def reports_of(words):
    """How many reports the native controls print for these xdotool words:
    one per key released, one per wheel notch."""
    return len(words[1].split("+"))


class WineNativeControlsTest(winecard.WineCardTestCase):
    def test_slider_keys_and_wheel_as_the_native_trackbar(self):
        native = self.start_native_controls()
        card = self.start("festcard-open")
        card.wait_for_state("the start", picture=8, slider=1)
        positions = []
        for name, words in SLIDER_STEPS:
            position, _ = native.operate_trackbar(lambda: self.server.run("xdotool", *words), reports_of(words))
            positions.append(position)
            card.activate()
            card.point_at_slider()
            self.server.run("xdotool", *words)
            card.wait_for_state(f"{name}, where the native trackbar shows {position}", picture=position, slider=position)
        # The native trackbar moved both ways and reached both ends.
        self.assertEqual({1, 8} - set(positions), set(), f"native positions {positions}")

    def test_a_pasted_text_as_the_native_field_keeps_it(self):
        native = self.start_native_controls()
        for name, text in PASTES:
            native.put_on_clipboard(text)
            _, emptied = native.operate_field(lambda: self.server.key("End", "shift+Home", "BackSpace"), 4)
            self.assertEqual(emptied, "", f"{name}: the native field emptied")
            _, kept = native.operate_field(lambda: self.server.key("ctrl+v"), 2)
            card = self.start("festcard-locked")
            card.wait_for_state("the start", picture=0, slider=1, field=0)
            card.click_field()
            self.server.key("ctrl+v")
            card.wait_for_state(f"{name}, pasted, where the native field keeps {kept!r}", picture=0, slider=1,
                                field=len(kept))
            if kept == WORD:
                card.click_track("right")
                card.wait_for_state(f"{name}: a click right of the thumb", picture=3, slider=3)
            else:
                check_locked(card)
            card.stop()

    def test_caption_in_the_face_the_system_writes_it_in(self):
        native = self.start_native_controls()
        card = self.start("festcard-locked")
        card.wait_for_state("the start", picture=0, slider=1, field=0)
        written = ink(native.caption())
        shown = ink(card.client().crop(*CARD_CAPTION))
        self.assertTrue(written, "the native caption shows no text")
        differing = len(strays(written, shown)) + len(strays(shown, written))
        self.assertLessEqual(differing, len(written) // 20,
                             f"{differing} pixels of the card's caption and the native one lie apart "
                             f"({len(shown)} and {len(written)} pixels of text)")


if __name__ == "__main__":
    unittest.main(verbosity=2)
