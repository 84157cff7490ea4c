#!/usr/bin/env python3
"""The open card's slider, worked with the mouse and the keyboard: every
operation shows the picture at the slider's position, the first one too,
although all eight panes show at start (picture 8 on top, the slider at 1)."""

import unittest

import xcard

# Each step: (action, argument, the position then shown by slider and picture).
# "focus" gives the window the keyboard focus, which goes to the slider, its
# only control; "click" clicks the track left or right of the thumb (a page
# of 2); "key" presses a key; "drag" drags the thumb to a position.
OPERATIONS = [
    ("Left at the minimum shows picture 1", [("focus", None, None), ("key", "Left", 1)]),
    ("Home at the minimum shows picture 1", [("focus", None, None), ("key", "Home", 1)]),
    ("arrow keys step by one", [("focus", None, None), ("key", "Right", 2), ("key", "Right", 3), ("key", "Left", 2),
                                ("key", "Left", 1)]),
    ("page keys step by two", [("focus", None, None), ("key", "Page_Up", 3), ("key", "Page_Up", 5),
                               ("key", "Page_Down", 3)]),
    ("End and Home", [("focus", None, None), ("key", "End", 8), ("key", "Home", 1), ("key", "End", 8)]),
    ("clicks right of the thumb page up to the maximum",
     [("click", "right", 3), ("click", "right", 5), ("click", "right", 7), ("click", "right", 8)]),
    ("clicks left of the thumb page down to the minimum",
     [("focus", None, None), ("key", "End", 8), ("click", "left", 6), ("click", "left", 4), ("click", "left", 2),
      ("click", "left", 1)]),
    ("a click focuses the slider for the arrow keys",
     [("click", "right", 3), ("key", "Right", 4), ("key", "Left", 3), ("key", "Left", 2)]),
    ("dragging the thumb", [("drag", 5, 5), ("drag", 2, 2), ("drag", 8, 8)]),
]

FIRST_STATE = (8, 1)  # (picture, slider position) before the first operation


class SliderTest(xcard.CardTestCase):
    def check_table(self, steps):
        # Each awaited state must differ from the one before it, or waiting for
        # it would prove nothing.
        state = FIRST_STATE
        for action, argument, position in steps:
            if position is not None:
                self.assertNotEqual((position, position), state, f"{action} {argument} changes nothing visible")
                state = (position, position)


def make_test(steps):
    def test(self):
        self.check_table(steps)
        card = self.start("festcard-open")
        card.wait_for_state("the first state", picture=FIRST_STATE[0], slider=FIRST_STATE[1])
        card.work_slider(steps)
    return test


xcard.add_table(SliderTest, OPERATIONS, make_test)


if __name__ == "__main__":
    unittest.main(verbosity=2)
