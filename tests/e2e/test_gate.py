#!/usr/bin/env python3
"""The locked card's gate: the picture area stays empty and the slider does
nothing until the unlock word is typed into the password field; then the
slider works and each operation shows the picture at its position."""

import os
import unittest

import xcard

# The build's unlock word (CMake's UnlockWord), from CTest.
WORD = os.environ["FESTCARD_UNLOCK_WORD"]
# The word but its last character, and that character.
PREFIX, LAST = WORD[:-1], WORD[-1:]
# A slip two characters before the end: the first character typed wrong.
SLIP_AT = len(WORD) - 3
SLIP = WORD[:SLIP_AT] + ("а" if WORD[SLIP_AT] != "а" else "о") + WORD[SLIP_AT + 1:-1]
FIRST_CASE_CHANGED = WORD[0].swapcase() + WORD[1:]
# Typed after an operation that must change nothing: when its star shows,
# the program has handled everything sent before it.
MARK = "ж"

# (name, what is typed into the field, whether the slider then works)
WORDS = [
    ("the word unlocks", WORD, True),
    ("the first letter in the other case does not", FIRST_CASE_CHANGED, False),
    ("the word without its last character does not", PREFIX, False),
    ("a leading space does not", " " + WORD, False),
    ("a doubled letter does not", PREFIX + WORD[-2] + LAST, False),
    ("typing on after the word keeps the slider working", WORD + "!", True),
]

# (name, steps): "type" text, "key" name, "click" left or right of the thumb,
# "expect" (picture, slider, stars), "locked" (a click beside the thumb does
# nothing; the text stays as it was).
SEQUENCES = [
    ("clicks and keys do nothing before anything is typed",
     [("click", "right"), ("key", "Right"), ("click_field", None), ("type", MARK), ("expect", (0, 1, 1)),
      ("locked", None)]),
    ("while locked Tab stays in the field and arrows show nothing",
     [("click_field", None), ("type", PREFIX), ("expect", (0, 1, len(PREFIX))), ("key", "Tab"), ("key", "Right"),
      ("type", MARK), ("expect", (0, 1, len(PREFIX) + 1)), ("locked", None)]),
    ("the word typed in two goes",
     [("click_field", None), ("type", PREFIX), ("expect", (0, 1, len(PREFIX))), ("locked", None), ("type", LAST),
      ("expect", (0, 1, len(WORD))), ("click", "right"), ("expect", (3, 3, len(WORD)))]),
    ("a slip mended with BackSpace",
     [("click_field", None), ("type", SLIP), ("expect", (0, 1, len(SLIP))), ("key", "BackSpace"), ("key", "BackSpace"),
      ("expect", (0, 1, SLIP_AT)), ("locked", None), ("type", WORD[SLIP_AT:]), ("expect", (0, 1, len(WORD))),
      ("click", "right"), ("expect", (3, 3, len(WORD)))]),
    # Tab into the field selects its text, so what is typed then replaces it.
    ("keyboard only: Tab to the slider, arrows move it, Tab back to the field",
     [("click_field", None), ("type", WORD), ("expect", (0, 1, len(WORD))), ("key", "Tab"), ("key", "Right"),
      ("expect", (2, 2, len(WORD))), ("key", "Right"), ("expect", (3, 3, len(WORD))), ("key", "Left"), ("expect", (2, 2, len(WORD))),
      ("key", "Tab"), ("type", MARK), ("expect", (2, 2, 1)), ("key", "Shift+Tab"), ("key", "Right"),
      ("expect", (3, 3, 1))]),
    ("the first operation at the minimum shows picture 1",
     [("click_field", None), ("type", WORD), ("expect", (0, 1, len(WORD))), ("key", "Tab"), ("key", "Left"),
      ("expect", (1, 1, len(WORD)))]),
    ("clicks beside the thumb page by two",
     [("click_field", None), ("type", WORD), ("expect", (0, 1, len(WORD))), ("click", "right"), ("expect", (3, 3, len(WORD))),
      ("click", "right"), ("expect", (5, 5, len(WORD))), ("click", "left"), ("expect", (3, 3, len(WORD))), ("key", "End"),
      ("expect", (8, 8, len(WORD))), ("click", "left"), ("expect", (6, 6, len(WORD)))]),
]


def check_locked(card):
    """A click beside the thumb shows nothing and leaves the slider at 1.

    The click is followed by a character typed into the field and taken back:
    once its star has come and gone, the program has handled the click."""
    _, _, stars = card.wait_for_state("the state before the click", picture=0, slider=1)
    card.click_track("right")
    card.server.type(MARK)
    card.wait_for_state("a click beside the thumb of a disabled slider", picture=0, slider=1, field=stars + 1)
    card.server.key("BackSpace")
    card.wait_for_state("the mark taken back", picture=0, slider=1, field=stars)


class GateTest(xcard.CardTestCase):
    def run_steps(self, steps):
        card = self.start("festcard-locked")
        card.wait_for_state("the first state", picture=0, slider=1, field=0)
        done = "the start"
        for action, argument in steps:
            if action == "click_field":
                card.click_field()
            elif action == "type":
                card.server.type(argument)
            elif action == "key":
                card.server.key(argument)
            elif action == "click":
                card.click_track(argument)
            elif action == "expect":
                card.wait_for_state(f"after {done}", *argument)
            elif action == "locked":
                check_locked(card)
            else:
                raise ValueError(action)
            if action != "expect":
                done = f"{action} {argument!r}"
        return card


def make_word_test(typed, unlocks):
    def test(self):
        card = self.run_steps([("click_field", None), ("type", typed), ("expect", (0, 1, len(typed)))])
        if unlocks:
            # Unlocking shows no picture; the first slider operation does.
            card.click_track("right")
            card.wait_for_state("a click beside the thumb", picture=3, slider=3, field=len(typed))
        else:
            check_locked(card)
    return test


def make_sequence_test(steps):
    def test(self):
        self.run_steps(steps)
    return test


xcard.add_table(GateTest, WORDS, make_word_test)
xcard.add_table(GateTest, SEQUENCES, make_sequence_test)


if __name__ == "__main__":
    unittest.main(verbosity=2)
