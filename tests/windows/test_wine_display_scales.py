#!/usr/bin/env python3
"""festcard-locked.exe at every display scale Windows offers for two common
screens, set as Wine's dots per inch: the whole window lies on the screen,
scaled down as one piece where the scaled window would not fit and left at
the scale's own size where it fits; the word typed at the field's real place
unlocks, and a click on the track shows picture 3."""

import unittest

import winecard

import desktops  # noqa: E402 (found through winecard)
import xcard  # noqa: E402
from xcard import CLIENT_SIZE, FIELD, SLIDER  # noqa: E402

WORD = winecard.unlock_word()
SCREENS = [(1366, 768), (1920, 1080)]
# 100 %, 125 %, 150 %, 175 % and 200 %.
DOTS_PER_INCH = [96, 120, 144, 168, 192]


def scaled_size(size, ratio):
    """A size in device pixels, rounded as Windows' and Qt's scaling round it."""
    return tuple(int(v * ratio + 0.5) for v in size)


def inside(box, screen):
    x, y, width, height = box
    return x >= 0 and y >= 0 and x + width <= screen[0] and y + height <= screen[1]


class ScaledWineCard(xcard.ScaledCard, winecard.WineCard):
    """A card under Wine, drawn at the scale its window has."""


class DisplayScaleTest(winecard.WineCardTestCase):
    prefix_name = "WineDisplayScaleTest"

    def start_at(self, dots_per_inch):
        self.prefix.set_display_scale(self.server, dots_per_inch)
        card = ScaledWineCard(self.server, "festcard-locked", self.pictures, accessible=False)
        self.addCleanup(card.stop)
        self.cards.append(card)
        return card


def make_test(dots_per_inch):
    def test(self):
        card = self.start_at(dots_per_inch)
        outer, client = self.window_rectangles(winecard.caption())
        self.assertEqual(client, card.geometry, "the client area as Windows and X see it")
        self.assertTrue(inside(outer, self.screen), f"the window {outer} on the screen {self.screen}")
        self.assertTrue(inside(client, self.screen), f"the client area {client} on the screen {self.screen}")

        ratio = dots_per_inch / 96
        natural = scaled_size(CLIENT_SIZE, ratio)
        frame = (outer[2] - client[2], outer[3] - client[3])
        if natural[0] + frame[0] <= self.screen[0] and natural[1] + frame[1] <= self.screen[1]:
            self.assertEqual(client[2:], natural, "the client area of a window that fits")
        else:
            # One factor for both sides, and the largest that fits: the frame
            # reaches across or down the whole screen, to within the rounding
            # of a few logical pixels.
            width_factor, height_factor = (c / n for c, n in zip(client[2:], CLIENT_SIZE))
            self.assertAlmostEqual(width_factor, height_factor, delta=2 / CLIENT_SIZE[1], msg="scaled as one piece")
            room = min(self.screen[0] - outer[2], self.screen[1] - outer[3])
            self.assertLessEqual(room, 3 * ratio, f"the window {outer} scaled further than the screen needs")

        card.click_at(*card.at(FIELD))
        self.server.type(WORD)
        card.click_at(*card.at(SLIDER, across=0.85))
        card.wait_for_state("a click near the track's right end once the word is typed", picture=3)
    return test


for dots_per_inch in DOTS_PER_INCH:
    setattr(DisplayScaleTest, f"test_{dots_per_inch}_dots_per_inch", make_test(dots_per_inch))

desktops.add_classes(globals(), DisplayScaleTest,
                     [(f"{width} x {height}", {"screen": (width, height)}) for width, height in SCREENS], "On_")
del DisplayScaleTest


if __name__ == "__main__":
    unittest.main(verbosity=2)
