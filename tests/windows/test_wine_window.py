#!/usr/bin/env python3
"""Each Windows program under Wine: its window's caption, icon and place (its
outer rectangle at the designed Left and Top, as Windows places a form), the
manifest taken (common controls 6 from the side-by-side store) with no
warning from Qt about the DPI awareness it asks for, and the program alone:
started by itself from a folder that holds nothing else, it loads no module
but Windows' own."""

import subprocess
import unittest
from pathlib import Path

import winecard

ICONS = Path(__file__).resolve().parent.parent.parent / "resources" / "icons"
# Wine hands the window's big and small icons (SM_CXICON, SM_CXSMICON) to X.
ICON_SIZES = [(32, 32), (16, 16)]
# An icon pixel matches the .ico's own when each channel is this close.
ICON_TOLERANCE = 8
# What Qt says when it has made the program per-monitor DPI aware: with the
# v2 context, as on Windows 10 and 11, or the per-monitor awareness before
# it, which is what Wine 8 offers: it does not know the v2 context, which
# Qt asks for first and warns of.
PER_MONITOR_AWARE = {"qt.qpa.windows: DpiAwareness: DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2",
                     "qt.qpa.windows: DpiAwareness= 2 effective process DPI awareness= 2"}
WINE_LACKS_V2 = ("qt.qpa.windows: SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) failed: "
                 "COM error 0x57  (Invalid parameter.)")


def ico_image(program, size):
    """The RGBA pixels of the program's .ico at that size."""
    ico = ICONS / f"{program}.ico"
    frames = subprocess.run(["identify", "-format", "%w %h\n", str(ico)], capture_output=True, text=True,
                            check=True).stdout.split("\n")
    index = frames.index(f"{size[0]} {size[1]}")
    return subprocess.run(["convert", f"{ico}[{index}]", "-depth", "8", "rgba:-"], capture_output=True,
                          check=True).stdout


def net_wm_icons(card):
    """{(width, height): RGBA bytes} of the window's _NET_WM_ICON."""
    text = card.server.run("xprop", "-len", "100000000", "-id", str(card.window), "-f", "_NET_WM_ICON", "32c",
                           "_NET_WM_ICON")
    values = [int(v) for v in text.partition("=")[2].replace(",", " ").split() if v.isdigit()]
    icons, at = {}, 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        argb = values[at + 2:at + 2 + width * height]
        icons[(width, height)] = b"".join(bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24)) for p in argb)
        at += 2 + width * height
    return icons


def icon_mismatches(shown, expected):
    """How many opaque pixels of the .ico the window's icon shows otherwise."""
    wrong = 0
    for at in range(0, len(expected), 4):
        if expected[at + 3] >= 128:
            if shown[at + 3] < 128 or max(abs(shown[at + c] - expected[at + c]) for c in range(3)) > ICON_TOLERANCE:
                wrong += 1
    return wrong


class WineWindowTest(winecard.WineCardTestCase):
    def check_window(self, program):
        # Qt's messages to stderr, as a console program's, and what it says
        # of the DPI awareness it sets. Wine hands the program its QT_
        # variables only from WINEQT_ ones.
        card = self.start(program, extra_env={"WINEDEBUG": "+pid,+actctx,+loaddll",
                                              "WINEQT_FORCE_STDERR_LOGGING": "1",
                                              "WINEQT_LOGGING_RULES": "qt.qpa.windows.debug=true"})

        self.assertEqual(set(card.names().values()), {winecard.caption()}, "caption")
        outer, client = self.window_rectangles(winecard.caption())
        self.assertEqual(outer[:2], winecard.xcard.WINDOW_POSITION, "the outer rectangle's place")
        self.assertEqual(client[2:], winecard.xcard.CLIENT_SIZE, "the client area's size")
        self.assertEqual(card.geometry, client, "the client area as X and Windows see it")

        icons = net_wm_icons(card)
        self.assertEqual(list(icons), ICON_SIZES, "icon sizes")
        for size, shown in icons.items():
            self.assertEqual(icon_mismatches(shown, ico_image(program, size)), 0,
                             f"{size[0]}x{size[1]} icon differs from the .ico's")

        lines = winecard.card_process_log(card.log())
        qt_lines = [line for line in card.log().splitlines() if line.startswith("qt.")]
        self.assertTrue(PER_MONITOR_AWARE.intersection(qt_lines), f"Qt is not per-monitor DPI aware: {qt_lines}")
        self.assertEqual([line for line in qt_lines if "failed" in line and line != WINE_LACKS_V2], [],
                         "Qt's warnings at start")

        modules = winecard.loaded_modules(lines)
        comctl32 = [m for m in modules if m.lower().endswith("\\comctl32.dll")]
        self.assertTrue(comctl32, "comctl32 not loaded")
        self.assertTrue(all("\\winsxs\\" in m.lower() and "common-controls" in m.lower() and "_6." in m
                            for m in comctl32), f"the manifest was not taken: comctl32 from {comctl32}")

        # The card runs alone: its folder holds the .exe and nothing else,
        # and every module it loads besides itself is Windows' own.
        folder = self.prefix.desktop_folder(program)
        self.assertEqual([p.name for p in folder.iterdir()], [f"{program}.exe"], "what the card's folder holds")
        own = [m for m in modules if m.lower().endswith(f"\\{program}.exe")]
        self.assertTrue(own and all(winecard.DESKTOP_FOLDERS[program] in m for m in own),
                        f"the card was not started from its folder: {own}")
        foreign = sorted({m for m in modules if m not in own and not m.lower().startswith("c:\\windows\\")})
        self.assertEqual(foreign, [], "modules the card loaded that are not Windows' own")

    def test_open_card(self):
        self.check_window("festcard-open")

    def test_locked_card(self):
        self.check_window("festcard-locked")


if __name__ == "__main__":
    unittest.main(verbosity=2)
