#!/usr/bin/env python3
"""The open card at a scale factor of 2 (QT_SCALE_FACTOR=2) on a real X
server: the layout stays as designed, at twice the device pixels, and the
picture area shows the picture decoded at 1600 x 1200 device pixels, not an
800 x 600 picture blown up. On a screen too small for the card at that
scale, 1920 x 1080, the locked card scales down as one piece: its window
lies wholly on the screen, and the word typed at the field's real place
unlocks it."""

import os
import subprocess
import unittest

import xcard
from xcard import CLIENT_SIZE, PICTURE_AREA, SLIDER, WINDOW_POSITION

SCALE = 2
# The picture open shows at start.
PICTURE = 8
# Mean difference per colour channel (0 to 255) allowed between the picture
# area and the picture scaled by ImageMagick: both scale the same decoded
# picture, with slightly different filters.
TOLERANCE = 1.5
# A picture blown up from 800 x 600 has less fine detail than one decoded at
# 1600 x 1200; when it keeps more than this share of it, they cannot be told
# apart.
DETAIL_SHARE = 0.95


def detail(path):
    """The fine detail of a picture: the mean difference between it and itself
    slightly blurred (grey levels, 0 to 255)."""
    result = subprocess.run(["convert", path, "(", "+clone", "-blur", "0x1", ")", "-compose", "difference",
                             "-composite", "-colorspace", "gray", "-format", "%[fx:mean*255]", "info:"],
                            capture_output=True, text=True, check=True, timeout=120)
    return float(result.stdout)


def scaled(values):
    return tuple(SCALE * v for v in values)


class HighDpiTest(xcard.CardTestCase):
    screen = (2560, 1800)

    def start_card(self):
        return self.start("festcard-open", scale=SCALE, extra_env={"QT_SCALE_FACTOR": str(SCALE)})

    def test_window_is_twice_as_large_in_device_pixels(self):
        card = self.start_card()
        self.assertEqual(card.read_geometry(), scaled(WINDOW_POSITION + CLIENT_SIZE))  # 654, 370, 1620 x 1300

    def test_layout_is_kept(self):
        card = self.start_card()
        shot = card.client()
        background = card.background(shot)
        width, height = scaled(CLIENT_SIZE)
        x, y, w, h = scaled(PICTURE_AREA)
        # Bare background all round the picture area, which the picture fills.
        for name, box in {"above": (0, 0, width, y), "left": (0, 0, x, height), "right": (x + w, 0, width - x - w, height),
                          "below": (0, y + h, width, scaled(SLIDER)[1] - y - h)}.items():
            with self.subTest(margin=name):
                self.assertTrue(shot.crop(*box).is_uniform(background))
        self.assertFalse(shot.crop(x, y, 1, h).is_uniform(background))
        self.assertFalse(shot.crop(x + w - 1, y, 1, h).is_uniform(background))
        self.assertFalse(shot.crop(x, y + h - 1, w, 1).is_uniform(background))
        # The slider where it belongs, and nothing else below the picture.
        sx, sy, sw, sh = scaled(SLIDER)
        self.assertFalse(shot.crop(sx, sy, sw, sh).is_uniform(background))
        self.assertTrue(shot.crop(sx + sw, y + h, width - sx - sw, height - y - h).is_uniform(background))
        self.assertTrue(shot.crop(0, sy + sh, width, height - sy - sh).is_uniform(background))

    def test_picture_is_drawn_at_device_pixels(self):
        card = self.start_card()
        workdir = self.server.workdir
        shown = os.path.join(workdir, "shown.png")
        card.picture_area(card.client()).save(shown)  # 1600 x 1200 at (10, 10)

        sharp = os.path.join(workdir, "sharp.ppm")
        blown_up = os.path.join(workdir, "blown-up.ppm")
        source = xcard.Pictures.path(PICTURE)
        xcard.convert_image(source, "-filter", "Triangle", "-resize", "1600x1200!", "-depth", "8", sharp)
        xcard.convert_image(source, "-resize", "800x600!", "-filter", "Triangle", "-resize", "1600x1200!", "-depth", "8",
                       blown_up)
        to_sharp = xcard.compare_mae(shown, sharp)
        to_blown_up = xcard.compare_mae(shown, blown_up)
        self.assertLessEqual(to_sharp, TOLERANCE, f"the picture area does not show picture {PICTURE}")
        self.assertLess(to_sharp, to_blown_up, "the picture area is closer to an 800 x 600 picture blown up")

        sharp_detail, blown_up_detail, shown_detail = detail(sharp), detail(blown_up), detail(shown)
        if blown_up_detail > DETAIL_SHARE * sharp_detail:
            self.skipTest(f"picture {PICTURE} has too little fine detail to tell a sharp picture from a blown-up one")
        # As much fine detail as the sharp picture, not the little of the blown-up one.
        self.assertGreater(shown_detail, (sharp_detail + blown_up_detail) / 2,
                           f"fine detail {shown_detail:.3f}: sharp {sharp_detail:.3f}, blown up {blown_up_detail:.3f}")


class ScaledDownTest(xcard.CardTestCase):
    screen = (1920, 1080)

    def test_fits_the_screen_and_unlocks(self):
        card = xcard.ScaledCard(self.server, "festcard-locked", self.pictures,
                                extra_env={"QT_SCALE_FACTOR": str(SCALE)})
        self.addCleanup(card.stop)
        self.cards.append(card)
        x, y, width, height = card.geometry
        self.assertTrue(x >= 0 and y >= 0 and x + width <= self.screen[0] and y + height <= self.screen[1],
                        f"the client area {card.geometry} on the screen {self.screen}")
        # Down the whole screen, at one scale across and down.
        self.assertEqual(height, self.screen[1])
        self.assertAlmostEqual(width / CLIENT_SIZE[0], height / CLIENT_SIZE[1], delta=2 / CLIENT_SIZE[1])
        card.click_at(*card.at(xcard.FIELD))
        xcard.wait_for(self.server.focused_window, lambda window: window == card.window, "the input focus")
        self.server.type(xcard.os.environ["FESTCARD_UNLOCK_WORD"])
        # Near the track's right end, at the window's scale.
        card.click_at(*card.at(SLIDER, across=0.85))
        card.wait_for_state("a click on the track once the word is typed", picture=3, slider=3)


if __name__ == "__main__":
    unittest.main(verbosity=2)
