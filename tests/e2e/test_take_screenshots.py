#!/usr/bin/env python3
"""tools/take_screenshots.py replaces the screenshots it takes, and only
those, and only once all of them are taken: a run that fails part way leaves
every earlier screenshot as it was, and nothing half written beside them.

Each case runs the tool from a copy of itself in a folder of its own, whose
docs/screenshots/ holds earlier files, on programs given through
FESTCARD_BUILD_DIR: the built ones, or in their place a program that ends at
once, as a card that cannot start would."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import xcard

SOURCE = Path(__file__).resolve().parent.parent.parent
EARLIER = {"festcard-open": b"earlier open", "festcard-locked": b"earlier locked", "own-card": b"earlier own card"}
SCREENSHOT_SIZE = (810, 650)

# case, the locked program ("built" or one that fails), environment, the screenshots that come out new
CASES = [
    ("both cards", "built", {}, {"festcard-open", "festcard-locked"}),
    ("an own card's one screenshot", "built", {"FESTCARD_OWN_CARD_SCREENSHOT": "own-card"}, {"own-card"}),
    ("the locked card does not start", "fails", {}, set()),
]


class TakeScreenshotsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        xcard.require_tools()

    def setUp(self):
        self.top = Path(tempfile.mkdtemp(prefix="festcard-screenshots-"))
        self.addCleanup(shutil.rmtree, self.top)
        (self.top / "tools").mkdir()
        for name in ("take_screenshots.py", "staging.py"):
            shutil.copy(SOURCE / "tools" / name, self.top / "tools")
        (self.top / "tests").mkdir()
        (self.top / "tests" / "e2e").symlink_to(SOURCE / "tests" / "e2e")
        self.screenshots = self.top / "docs" / "screenshots"
        self.screenshots.mkdir(parents=True)
        for name, content in EARLIER.items():
            (self.screenshots / f"{name}.png").write_bytes(content)

    def build_dir(self, locked):
        app = self.top / "build" / "app"
        app.mkdir(parents=True)
        (app / "festcard-open").symlink_to(xcard.PROGRAMS["festcard-open"])
        if locked == "built":
            (app / "festcard-locked").symlink_to(xcard.PROGRAMS["festcard-locked"])
        else:
            (app / "festcard-locked").write_text("#!/bin/sh\nexit 3\n")
            (app / "festcard-locked").chmod(0o755)
        return app.parent


def make_test(locked, extra_env, new):
    def test(self):
        env = dict(os.environ, FESTCARD_BUILD_DIR=str(self.build_dir(locked)), **extra_env)
        result = subprocess.run([sys.executable, str(self.top / "tools" / "take_screenshots.py")], env=env,
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode == 0, locked == "built", result.stderr)
        self.assertEqual(sorted(os.listdir(self.screenshots)), sorted(f"{name}.png" for name in EARLIER))
        for name, content in EARLIER.items():
            path = self.screenshots / f"{name}.png"
            if name in new:
                shot = xcard.Image.open(path)
                self.assertEqual((shot.width, shot.height), SCREENSHOT_SIZE, name)
            else:
                self.assertTrue(path.read_bytes() == content, f"{name}.png was replaced")
    return test


xcard.add_table(TakeScreenshotsTest, CASES, make_test)

if __name__ == "__main__":
    unittest.main(verbosity=2)
