#!/usr/bin/python3
"""What make_card reads of a build's output to move its bars (ninja's status
lines, and the photo step's count), and how a step's line is drawn at a
terminal of any width.

Usage: test_progress.py SOURCE-DIR
"""

import io
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(sys.argv[1]) / "tools" / "makecard"))
del sys.argv[1:2]
import progress  # noqa: E402
import steps  # noqa: E402

# (a line of a step's output, the (done, total) it shows, or None)
LINES = [
    (b"[1/143] Building CXX object card/CMakeFiles/card.dir/unit1.cpp.o", (1, 143)),
    (b"[143/143] Packing festcard-locked-linux-x86_64.tar.gz", (143, 143)),
    (b"[0/1] Re-running CMake...", (0, 1)),
    (b"[12/7] more done than there are", None),
    (b"[3/0] no total", None),
    (b"ninja: no work to do.", None),
    (b"-- Configuring done", None),
    (b"  [4/9] indented: a program's own output, not ninja's", None),
    (b"[4/9]no space after it", None),
    (b"[a/9] not a number", None),
    (b"In file included from [1/2] x.h:3:", None),
    (b"", None),
]

# (terminal width, done, total, the bar's filling expected)
BARS = [
    (80, 0, 143, 0.0),
    (80, 72, 143, 0.5),
    (80, 143, 143, 1.0),
    (40, 1, 2, 0.5),
]


class FakeTerminal(io.StringIO):
    def __init__(self, width):
        super().__init__()
        self.width = width

    def fileno(self):
        raise OSError("not a terminal")


class ProgressTest(unittest.TestCase):
    def test_status_lines(self):
        for line, expected in LINES:
            with self.subTest(line=line):
                self.assertEqual(steps.fraction(line), expected)

    def test_a_steps_line_fits_the_terminal_and_fills_as_it_goes(self):
        for width, done, total, filling in BARS:
            with self.subTest(width=width, done=done):
                shown = progress.TerminalSteps(FakeTerminal(width))
                shown.begin("the Linux programs")
                shown.status(done, total)
                line = shown.line(width - 1)
                self.assertLessEqual(len(line), width - 1)
                self.assertIn(f" {done}/{total} ", line)
                inside = line[line.index("[") + 1:line.index("]")]
                self.assertAlmostEqual(inside.count("#") / len(inside), filling, delta=1 / len(inside))
                self.assertEqual(inside.strip("#-"), "")

    def test_a_narrow_terminal_still_gets_one_line(self):
        for width in (10, 20, 30):
            with self.subTest(width=width):
                shown = progress.TerminalSteps(FakeTerminal(width))
                shown.begin("the portable Linux programs")
                shown.status(5, 10)
                self.assertLessEqual(len(shown.line(width - 1)), width - 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
