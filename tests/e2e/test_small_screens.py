#!/usr/bin/env python3
"""Each card on laptop-sized screens, with no window manager and under real
ones: the frame fits in the part of the screen that panels leave free,
moved no further than it has to; the slider and the password field lie
wholly on it; and typing the word at the field's real place unlocks. On a
large screen the frame stays at its designed place.

At a scale factor of 2 on 1920 x 1080 the locked card cannot fit and scales
down as one piece: under a window manager the whole frame, title bar
included, then lies in the work area, as large as it fits, because the
window manager (openbox, icewm, metacity) is asked for the frame before
the window is shown. Where one claims to take that request and never
answers, the card starts all the same, scaled as though it had no frame."""

import unittest

import desktops
import xcard
from xcard import FIELD, SLIDER, WINDOW_POSITION, wait_for

PROGRAMS = ["festcard-open", "festcard-locked"]

# (name, screen size, window manager or None)
SCREENS = [
    ("1366 x 768", (1366, 768), None),
    ("1366 x 768 under openbox", (1366, 768), "openbox"),
    ("1366 x 768 under icewm, above its task bar", (1366, 768), "icewm"),
    ("1280 x 720", (1280, 720), None),
    ("1280 x 720 under openbox", (1280, 720), "openbox"),
    ("1920 x 1080", (1920, 1080), None),
    ("1920 x 1080 under openbox", (1920, 1080), "openbox"),
]


def inside(box, area):
    x, y, width, height = box
    ax, ay, awidth, aheight = area
    return x >= ax and y >= ay and x + width <= ax + awidth and y + height <= ay + aheight


def expected_frame_place(frame, area):
    """Where the frame belongs: across and down, at the designed place where
    it fits, else as far as it must move to fit (these screens are all
    larger than the frame)."""
    return tuple(min(designed, start + length - size)
                 for designed, size, start, length in zip(WINDOW_POSITION, frame[2:], area[:2], area[2:]))


class SmallScreenTest(desktops.DesktopTestCase):
    def placed_card(self, program):
        card = self.start(program)
        area = desktops.screen_or_work_area(self.server)
        frame = wait_for(card.frame_geometry, lambda frame: frame[:2] == expected_frame_place(frame, area),
                         f"the frame placed in the work area {area}")
        self.assertTrue(inside(frame, area), f"frame {frame} outside the work area {area}")
        return card, area, frame


def make_tests(program):
    def placed(self):
        _, area, frame = self.placed_card(program)
        if inside(WINDOW_POSITION + frame[2:], area):
            self.assertEqual(frame[:2], WINDOW_POSITION)

    def controls_on_screen(self):
        card, area, _ = self.placed_card(program)
        x, y = card.read_geometry()[:2]
        controls = {"slider": SLIDER, "field": FIELD} if program == "festcard-locked" else {"slider": SLIDER}
        for name, (cx, cy, width, height) in controls.items():
            with self.subTest(control=name):
                self.assertTrue(inside((x + cx, y + cy, width, height), area),
                                f"{name} at {(x + cx, y + cy, width, height)}, work area {area}")

    def usable(self):
        card, _, _ = self.placed_card(program)
        if program == "festcard-locked":
            self.unlock(card)
        else:
            card.click_track("right")
            card.wait_for_state("a click right of the thumb", picture=3, slider=3)

    return {"placed": placed, "controls_on_screen": controls_on_screen, "usable": usable}


for program in PROGRAMS:
    for check, test in make_tests(program).items():
        setattr(SmallScreenTest, f"test_{program.replace('-', '_')}_{check}", test)

desktops.add_classes(globals(), SmallScreenTest,
                     [(name, {"screen": size, "window_manager": manager}) for name, size, manager in SCREENS], "On_")
del SmallScreenTest

# (name, window manager or None, whether the root claims one that answers no request)
SCALED_DOWN = [
    ("under openbox", "openbox", False),
    ("under icewm, above its task bar", "icewm", False),
    ("under metacity", "metacity", False),
    ("a window manager that never answers", None, True),
]
SCALE = 2


class ScaledFramedCard(desktops.FramedCard, xcard.ScaledCard):
    pass


class ScaledDownTest(desktops.DesktopTestCase):
    screen = (1920, 1080)
    silent_window_manager = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if cls.silent_window_manager:
            desktops.claim_a_window_manager(cls.server, ["_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
                                                         "_NET_FRAME_EXTENTS"])

    def test_whole_frame_on_the_screen_and_usable(self):
        card = ScaledFramedCard(self.server, "festcard-locked", self.pictures,
                                extra_env={"QT_SCALE_FACTOR": str(SCALE)})
        self.addCleanup(card.stop)
        self.cards.append(card)
        area = desktops.screen_or_work_area(self.server)
        frame = wait_for(card.frame_geometry, lambda frame: inside(frame, area),
                         f"the whole frame in the work area {area}")
        # The largest that fits: short of the work area's height by no more
        # than the frame's rounding to logical pixels, above and below.
        self.assertGreater(frame[3], area[3] - 2 * SCALE, f"frame {frame}, work area {area}")
        card.click_at(*card.at(FIELD))
        wait_for(self.server.focused_window, lambda window: window == card.window, "the input focus")
        self.server.type(desktops.UNLOCK_WORD)
        card.click_at(*card.at(SLIDER, across=0.85))
        card.wait_for_state("a click on the track once the word is typed", picture=3, slider=3)


desktops.add_classes(globals(), ScaledDownTest,
                     [(name, {"window_manager": manager, "silent_window_manager": silent})
                      for name, manager, silent in SCALED_DOWN], "Scaled_down_")
del ScaledDownTest


if __name__ == "__main__":
    unittest.main(verbosity=2)
