#!/usr/bin/env python3
"""Each card under real window managers (openbox and icewm) on a screen with
room to spare: where its frame lands, what it offers the window manager,
whether a resize and a maximise request are refused or granted, the icons it
gives, and real clicks and keys."""

import os
import unittest

import desktops
import xcard
from desktops import (MOTIF_DECORATION_MAXIMIZE, MOTIF_DECORATION_RESIZE_HANDLES, MOTIF_FUNCTION_MAXIMIZE,
                      MOTIF_FUNCTION_RESIZE)
from xcard import CLIENT_SIZE, WINDOW_POSITION, wait_for

# program, whether its window may be resized and maximised
PROGRAMS = [("festcard-open", True), ("festcard-locked", False)]
WINDOW_MANAGERS = ["openbox", "icewm"]
# A size the window is asked to take; different from its own.
REQUESTED_SIZE = (1000, 800)
# How far each icon channel may stray from the icon file's own drawing:
# colours go through premultiplied alpha on their way.
ICON_TOLERANCE = 2


class WindowManagerTest(desktops.DesktopTestCase):
    screen = (1920, 1080)


def make_tests(program, sizeable):
    def frame_at_designed_place(self):
        card = self.start(program)
        # The whole frame, title bar included, starts where the card was designed to be.
        wait_for(card.frame_geometry, lambda frame: frame[:2] == WINDOW_POSITION, "the frame at the designed place")
        self.assertEqual(card.size(), CLIENT_SIZE)
        self.assertNotEqual(card.frame_extents(), (0, 0, 0, 0), "the window manager framed nothing")

    def offers(self):
        card = self.start(program)
        functions, decorations = card.motif_hints()
        offered = {"resize": bool(functions & MOTIF_FUNCTION_RESIZE),
                   "maximise": bool(functions & MOTIF_FUNCTION_MAXIMIZE),
                   "resize handles": bool(decorations & MOTIF_DECORATION_RESIZE_HANDLES),
                   "maximise button": bool(decorations & MOTIF_DECORATION_MAXIMIZE)}
        self.assertEqual(offered, dict.fromkeys(offered, sizeable))
        # What the window manager makes of it.
        actions = card.allowed_actions()
        for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"):
            with self.subTest(action=action):
                self.assertEqual(action in actions, sizeable, sorted(actions))
        self.assertIn("_NET_WM_ACTION_MINIMIZE", actions)
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)

    def resize_request(self):
        card = self.start(program)
        card.request_size(*REQUESTED_SIZE)
        card.settle()
        want = REQUESTED_SIZE if sizeable else CLIENT_SIZE
        wait_for(card.size, lambda size: size == want, f"the window at {want}")
        if not sizeable:
            # Still showing the whole card, working.
            self.unlock(card)

    def maximise_request(self):
        card = self.start(program)
        card.request_maximise()
        card.settle()
        maximised = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
        if sizeable:
            wait_for(card.states, lambda states: maximised <= states, "the window maximised")
            # The frame covers the work area; its borders may lie beyond it (icewm).
            x, y, width, height = desktops.screen_or_work_area(card.server)
            wait_for(card.frame_geometry, lambda f: f[0] <= x and f[1] <= y and f[0] + f[2] >= x + width and f[1] + f[3] >= y + height,
                     f"the frame over the work area {(x, y, width, height)}")
        else:
            self.assertFalse(maximised & card.states())
            wait_for(card.size, lambda size: size == CLIENT_SIZE, f"the window at {CLIENT_SIZE}")

    def icons(self):
        card = self.start(program)
        given = desktops.icon_frames(card.server, card.window)
        drawn = desktops.ico_frames(os.path.join(desktops.ICONS_DIR, f"{program}.ico"), card.server.workdir)
        # Every size of the icon file, each with its own drawing.
        self.assertEqual(sorted(given), sorted(drawn))
        for size, pixels in drawn.items():
            with self.subTest(size=size):
                self.assertLessEqual(desktops.icon_difference(given[size], pixels), ICON_TOLERANCE)

    def clicks_and_keys(self):
        card = self.start(program)
        if not sizeable:
            self.unlock(card)
        else:
            card.work_slider([("click", "right", 3)])
        # The click gave the slider the focus; the keys move it.
        card.work_slider([("key", "Right", 4), ("key", "End", 8), ("click", "left", 6)])

    return {"frame_at_designed_place": frame_at_designed_place, "offers": offers, "resize_request": resize_request,
            "maximise_request": maximise_request, "icons": icons, "clicks_and_keys": clicks_and_keys}


for program, sizeable in PROGRAMS:
    for check, test in make_tests(program, sizeable).items():
        setattr(WindowManagerTest, f"test_{program.replace('-', '_')}_{check}", test)

desktops.add_classes(globals(), WindowManagerTest,
                     [(manager, {"window_manager": manager}) for manager in WINDOW_MANAGERS], "Under_")
del WindowManagerTest


if __name__ == "__main__":
    unittest.main(verbosity=2)
