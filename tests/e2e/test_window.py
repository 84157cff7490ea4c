#!/usr/bin/env python3
"""Each card's window on a real X server: caption, place, size, size hints,
icon, and what it shows before anyone touches it."""

import unittest

import xcard
from xcard import CAPTION, CLIENT_SIZE, WINDOW_POSITION

# program, the size hints it gives (minimum, maximum; None: not given),
# the picture it shows at first (0: none), the stars in its password field
WINDOWS = [
    ("festcard-open", (None, None), 8, 0),
    ("festcard-locked", (CLIENT_SIZE, CLIENT_SIZE), 0, 0),
]


class WindowTest(xcard.CardTestCase):
    pass


def make_tests(program, hints, first_picture, first_stars):
    def caption(self):
        card = self.start(program)
        self.assertEqual(card.names(), {"xdotool": CAPTION, "WM_NAME": CAPTION, "_NET_WM_NAME": CAPTION})

    def position_and_size(self):
        card = self.start(program)
        # No window manager: the client area is the whole window, where the program put it.
        self.assertEqual(card.read_geometry(), WINDOW_POSITION + CLIENT_SIZE)

    def size_hints(self):
        card = self.start(program)
        minimum, maximum = hints
        self.assertEqual(card.size_hints(), {"minimum": minimum, "maximum": maximum})
        if minimum:
            # Equal minimum and maximum: no window manager lets the border be dragged.
            self.assertEqual(minimum, maximum)

    def icon(self):
        card = self.start(program)
        sizes = card.icon_sizes()
        for size in ((16, 16), (32, 32)):
            self.assertIn(size, sizes)

    def first_state(self):
        card = self.start(program)
        # The slider reads 1 whatever the picture area shows.
        picture, slider, stars = card.state()
        self.assertEqual((picture, slider, stars), (first_picture, 1, first_stars),
                         card.shown_picture()[1])
        # Moving the mouse over the window changes nothing.
        x, y, width, height = xcard.SLIDER
        card.server.move(card.geometry[0] + x + width // 2, card.geometry[1] + y + height // 2)
        card.server.move(card.geometry[0] + 400, card.geometry[1] + 300)
        self.assertEqual(card.state(), (first_picture, 1, first_stars))

    return {"caption": caption, "position_and_size": position_and_size, "size_hints": size_hints,
            "icon": icon, "first_state": first_state}


for program, *expected in WINDOWS:
    for check, test in make_tests(program, *expected).items():
        setattr(WindowTest, f"test_{program.replace('-', '_')}_{check}", test)


if __name__ == "__main__":
    unittest.main(verbosity=2)
