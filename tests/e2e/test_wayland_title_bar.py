#!/usr/bin/env python3
"""The title bar each card draws on Wayland, used as a person would: Weston's
desktop on a private Xvfb (its X11 backend), real clicks and drags through
XTEST, screenshots of what Weston shows, and the program's own protocol log
(weston.py) for what it asked of the compositor.

Where the plugin is missing (a program copied alone into a folder), the
locked card's window goes without a title bar rather than with Qt's own,
which would offer maximising. The rest needs the plugin, which a build
without Qt Wayland's source does not make: those tests are then skipped.

The locked card's window keeps its size: its title bar offers minimise and
close only, a double click on the caption and a drag at its corner change
nothing, and it never asks to be maximised or resized (Weston ends a program
whose fixed-size window it was told to maximise). The open card can be
maximised from its button and back by a double click, and resized at its
corner. Both close from their close button.

Usage: test_wayland_title_bar.py (FESTCARD_OPEN, FESTCARD_LOCKED: the
programs; FESTCARD_TITLE_BAR_PLUGIN: the plugin, empty where it is not built.)
"""

import os
import shutil
import tempfile
import unittest

from PIL import Image as PilImage, ImageChops

from waiting import wait_for
from weston import BACKGROUND, OUTPUT, Client, Weston
from xcard import CLIENT_SIZE, PROGRAMS, XServer, require_tools

PLUGIN_BUILT = bool(os.environ.get("FESTCARD_TITLE_BAR_PLUGIN"))
NOT_BUILT = "no title bar plugin: built without FESTCARD_QTWAYLAND_SOURCE (tools/build.sh passes it)"

TITLE_HEIGHT = 30
BORDER = 3
FRAME = (810 + 2 * BORDER, 650 + TITLE_HEIGHT + BORDER)
# The buttons, from the right: 18 px wide, 5 apart, 8 from the frame's edge.
BUTTON, SPACING, RIGHT_MARGIN = 18, 5, 8


def button_centre(box, index):
    """Where the index-th button from the right lies on the screen."""
    left, top, width, _ = box
    right = left + width - RIGHT_MARGIN - index * (BUTTON + SPACING)
    return right - BUTTON // 2, top + TITLE_HEIGHT // 2


def window_box(shot):
    """The frame Weston shows, as left, top, width, height; None when there
    is none. Columns and rows count where at least 40 pixels differ from the
    background, so the pointer Weston draws does not count."""
    shown = shot.pil.crop((0, 0) + OUTPUT)
    differs = ImageChops.difference(shown, PilImage.new("RGB", OUTPUT, BACKGROUND)).convert("L")
    differs = differs.point(lambda value: 255 if value else 0)

    def extent(means, length):
        hit = [index for index, mean in enumerate(means) if mean * length / 255 >= 40]
        return (hit[0], hit[-1] - hit[0] + 1) if hit else None
    width, height = differs.size
    columns = extent(differs.resize((width, 1), PilImage.Resampling.BOX).getdata(), height)
    rows = extent(differs.resize((1, height), PilImage.Resampling.BOX).getdata(), width)
    if not columns or not rows:
        return None
    return columns[0], rows[0], columns[1], rows[1]


def drawn_buttons(shot, box):
    """How many buttons the title bar draws at its right: runs of columns
    with ink in them, between the caption's end and the frame's edge."""
    left, top, width, _ = box
    bar = shot.crop(left + width - 100, top + 4, 100 - BORDER, TITLE_HEIGHT - 8)
    paper = bar.pixel(0, 0)
    inked = [any(sum(abs(a - b) for a, b in zip(bar.pixel(x, y), paper)) > 90 for y in range(bar.height))
             for x in range(bar.width)]
    return sum(1 for x in range(bar.width) if inked[x] and (x == 0 or not inked[x - 1]))


class TitleBarTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        require_tools()
        if shutil.which("weston") is None:
            raise RuntimeError("weston is not installed (tools/build.sh test installs it, and qt6-wayland)")
        for name, path in PROGRAMS.items():
            if not path or not os.access(path, os.X_OK):
                raise RuntimeError(f"{name} is not built (set {name.upper().replace('-', '_')} to the program)")
        cls.x = XServer(OUTPUT[0] + 100, OUTPUT[1] + 100).start()
        try:
            cls.weston = Weston(cls.x)
            wait_for(cls.x.screenshot, lambda shot: shot.pixel(OUTPUT[0] // 2, 2) == BACKGROUND,
                     "Weston's desktop on the X server")
        except BaseException:
            cls.x.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.weston.stop()
        cls.x.stop()

    def start(self, program, path=None):
        client = Client(self.weston, program, path or PROGRAMS[program])
        self.addCleanup(client.stop)
        wait_for(client.configured, bool, f"Weston to configure the window of {program}")
        return client

    def wait_for_box(self, client, accept, what):
        """The window's frame once two screenshots in a row agree on it: what
        Weston shows on the X server can be caught half drawn."""
        last = [None]

        def probe():
            client.running()
            box, last[0] = last[0], window_box(self.x.screenshot())
            return box if box == last[0] else None
        return wait_for(probe, lambda box: box is not None and accept(box), what)

    def presses_told(self, client):
        """How many presses of a pointer button the program has been told of.
        (A press on the caption starts a move, and the compositor may keep
        the release to itself.)"""
        client.running()
        return sum(1 for event in client.events("button") if event.endswith(", 1"))

    def wait_for_presses(self, client, before, presses):
        wait_for(lambda: self.presses_told(client), lambda told: told >= before + presses,
                 "the program to get the clicks")

    def point_at(self, client, box, x, y):
        """Moves the pointer to x, y on the screen, over the window at box,
        and waits until the program is told it is there. Weston's X11 backend
        now and then stops following the X pointer until the pointer leaves
        its window and comes back; the pointer does so until Weston has it
        where X has it."""
        wanted = (x - box[0], y - box[1])
        for attempt in range(10):
            if attempt:
                # Out of Weston's window and back in.
                self.x.move(OUTPUT[0] + 50, OUTPUT[1] + 50)
            self.x.move(x, y)
            try:
                wait_for(lambda: client.running() and client.pointer(), lambda at: at == wanted,
                         f"the program to see the pointer at {wanted}", timeout=2)
                return
            except AssertionError:
                if attempt == 9:
                    raise

    def click(self, client, box, x, y):
        self.point_at(client, box, x, y)
        self.x.run("xdotool", "mousedown", "1", "sleep", "0.05", "mouseup", "1")

    def double_click(self, client, box, x, y):
        self.point_at(client, box, x, y)
        self.x.run("xdotool", "mousedown", "1", "sleep", "0.05", "mouseup", "1",
                   "sleep", "0.08", "mousedown", "1", "sleep", "0.05", "mouseup", "1")

    def drag(self, client, box, start, end):
        self.point_at(client, box, *start)
        self.x.drag(start, end)

    def close_from_button(self, client, box):
        self.click(client, box, *button_centre(box, 0))
        self.assertEqual(client.process.wait(30), 0)

    @unittest.skipUnless(PLUGIN_BUILT, NOT_BUILT)
    def test_locked_card_keeps_its_size(self):
        client = self.start("festcard-locked")
        box = self.wait_for_box(client, lambda box: box[2:] == FRAME, "the locked card's frame")
        self.assertEqual(drawn_buttons(self.x.screenshot(), box), 2, "minimise and close only")

        left, top, width, height = box
        before = self.presses_told(client)
        self.double_click(client, box, left + width // 2, top + TITLE_HEIGHT // 2)
        corner = (left + width - 1, top + height - 1)
        self.drag(client, box, corner, (corner[0] + 120, corner[1] + 60))
        self.wait_for_presses(client, before, 3)

        box = self.wait_for_box(client, lambda box: True, "the locked card's frame")
        self.assertEqual(box[2:], FRAME)
        self.assertEqual(client.requests("set_maximized"), [])
        self.assertEqual(client.requests("resize", "xdg_toplevel"), [])
        self.close_from_button(client, box)

    @unittest.skipUnless(PLUGIN_BUILT, NOT_BUILT)
    def test_open_card_maximises_and_resizes(self):
        client = self.start("festcard-open")
        box = self.wait_for_box(client, lambda box: box[2:] == FRAME, "the open card's frame")
        self.assertEqual(drawn_buttons(self.x.screenshot(), box), 3, "minimise, maximise and close")

        self.click(client, box, *button_centre(box, 1))
        whole = self.wait_for_box(client, lambda box: box == (0, 0) + OUTPUT, "the card maximised")
        self.double_click(client, whole, OUTPUT[0] // 2, TITLE_HEIGHT // 2)
        box = self.wait_for_box(client, lambda box: box[2:] == FRAME, "the card back at its size")
        self.assertNotEqual(box, whole)

        left, top, width, height = box
        corner = (left + width - 1, top + height - 1)
        self.drag(client, box, corner, (corner[0] - 100, corner[1] - 50))
        box = self.wait_for_box(client, lambda box: box[2:] == (FRAME[0] - 100, FRAME[1] - 50), "the card resized")
        self.close_from_button(client, box)

    def test_locked_card_without_its_plugin(self):
        # The program alone in a folder, without the title bar plugin that
        # lies beside it in the build. Qt's own title bar would offer
        # maximising, which ends the program on Weston; the window goes
        # without a title bar instead, and a click where the maximise
        # button would be changes nothing.
        alone = tempfile.mkdtemp(prefix="festcard-alone-")
        self.addCleanup(shutil.rmtree, alone, True)
        client = self.start("festcard-locked", shutil.copy(PROGRAMS["festcard-locked"], alone))
        box = self.wait_for_box(client, lambda box: box[2:] == CLIENT_SIZE, "the locked card without a frame")
        before = self.presses_told(client)
        self.click(client, box, box[0] + box[2] - RIGHT_MARGIN - BUTTON - SPACING - BUTTON // 2, box[1] + TITLE_HEIGHT // 2)
        self.wait_for_presses(client, before, 1)
        self.assertEqual(self.wait_for_box(client, lambda box: True, "the locked card")[2:], CLIENT_SIZE)
        self.assertEqual(client.requests("set_maximized"), [])
        self.assertTrue(client.running())


if __name__ == "__main__":
    unittest.main(verbosity=2)
