#!/usr/bin/env python3
"""Each card on Wayland: Weston, headless, as Debian ships it, with Qt's
Wayland platform. Each program starts, gets its window configured by the
compositor, and names itself with its desktop entry's id (the app id), so
that a desktop can match the window to the entry's name and icon. The
locked card's window asks for one size only.

What the program tells the compositor is read from Wayland's own protocol
log (weston.py).

Usage: test_wayland.py (FESTCARD_OPEN, FESTCARD_LOCKED: the programs;
FESTCARD_DESKTOP_IDS: "program=id,..." as the build names them.)
"""

import os
import shutil
import unittest

from waiting import wait_for
from weston import Client, Weston

PROGRAMS = {"festcard-open": os.environ.get("FESTCARD_OPEN", ""),
            "festcard-locked": os.environ.get("FESTCARD_LOCKED", "")}
DESKTOP_IDS = dict(pair.split("=", 1) for pair in os.environ.get("FESTCARD_DESKTOP_IDS", "").split(",") if pair)

# program, the sizes it may take (minimum, maximum; 0 by 0 for no limit)
WINDOWS = [
    ("festcard-open", ((0, 0), (0, 0))),
    ("festcard-locked", ((810, 650), (810, 650))),
]


class WaylandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("weston") is None:
            raise RuntimeError("weston is not installed (tools/build.sh test installs it, and qt6-wayland)")
        for name, path in PROGRAMS.items():
            if not path or not os.access(path, os.X_OK):
                raise RuntimeError(f"{name} is not built (set {name.upper().replace('-', '_')} to the program)")
        if set(DESKTOP_IDS) != set(PROGRAMS):
            raise RuntimeError("FESTCARD_DESKTOP_IDS must name each program's desktop id")
        cls.weston = Weston()

    @classmethod
    def tearDownClass(cls):
        cls.weston.stop()

    def start(self, program):
        client = Client(self.weston, program, PROGRAMS[program])
        self.addCleanup(client.stop)
        wait_for(client.configured, bool, f"Weston to configure the window of {program}")
        return client


def make_test(program, sizes):
    def test(self):
        client = self.start(program)
        self.assertEqual(client.requests("set_app_id"), [f'"{DESKTOP_IDS[program]}"'])
        self.assertEqual(client.requests("set_title"), ['"Зі святом!"'])
        minimum, maximum = sizes
        self.assertEqual(client.requests("set_min_size")[-1:], ["%d, %d" % minimum])
        self.assertEqual(client.requests("set_max_size")[-1:], ["%d, %d" % maximum])
    return test


for program, sizes in WINDOWS:
    setattr(WaylandTest, f"test_{program.replace('-', '_')}", make_test(program, sizes))


if __name__ == "__main__":
    unittest.main(verbosity=2)
