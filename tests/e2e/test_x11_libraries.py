#!/usr/bin/env python3
"""On X11 (xcb) neither program loads a Wayland library: the dynamic
loader's own account of what it loads (LD_DEBUG=libs), from start-up until
the window is painted, names none. The same account names Qt's xcb platform
plugin and libxcb, so it is known to list what is loaded, plugins included."""

import re
import unittest

import xcard

PROGRAMS = ("festcard-open", "festcard-locked")


class X11LibrariesTest(xcard.CardTestCase):
    pass


def make_test(program):
    def test(self):
        card = self.start(program, accessible=False, extra_env={"LD_DEBUG": "libs"})
        loaded = set(re.findall(r"calling init: (\S+)", card.log()))
        names = sorted(path.rsplit("/", 1)[-1] for path in loaded)
        for known in ("libqxcb.so", "libxcb.so.1"):
            self.assertTrue(any(name.startswith(known) for name in names), f"{known} not among {names}")
        wayland = [name for name in names if "wayland" in name.lower()]
        self.assertEqual(wayland, [], f"{program} loaded Wayland libraries on X11")
    return test


xcard.add_table(X11LibrariesTest, [(program, program) for program in PROGRAMS], make_test)

if __name__ == "__main__":
    unittest.main(verbosity=2)
