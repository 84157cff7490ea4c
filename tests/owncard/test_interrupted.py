#!/usr/bin/python3
"""A second run of tools/make_card.sh into a card's folder that is stopped
(SIGINT, as Ctrl-C sends it, at several moments; SIGTERM; SIGHUP), or that
meets a run already going, leaves the earlier card exactly as it was, and
nothing of its own behind: no staging folder, no file holding its word.

Usage: test_interrupted.py PHOTOS CARD-DIR

CARD-DIR holds a card tools/make_card.sh made; the second runs use other
photos, word and caption.
"""

import hashlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from waiting import wait_for  # noqa: E402

PHOTOS, CARD = Path(sys.argv[1]), Path(sys.argv[2])
del sys.argv[1:3]
MAKE_CARD = Path(__file__).resolve().parents[2] / "tools" / "make_card.sh"
SECOND_WORD = "Другий раз"


def state(card):
    """What the card folder holds, each file by its digest and each link by its target; the build folders by name."""
    found = {}
    for path in sorted(card.rglob("*")):
        relative = path.relative_to(card)
        if relative.parts[0] == "builds" and len(relative.parts) > 2:
            continue  # the card's own build folder, looked at through card/
        if path.is_symlink():
            found[str(relative)] = "-> " + os.readlink(path)
        elif path.is_dir():
            found[str(relative)] = "folder"
        else:
            found[str(relative)] = hashlib.sha256(path.read_bytes()).hexdigest()
    for part in ("app/festcard-open", "app/festcard-locked", *[f"pictures/{n}.jpg" for n in range(1, 9)]):
        found[part] = hashlib.sha256((card / part).read_bytes()).hexdigest()
    return found


def staging_folders(card):
    own = os.readlink(card / "card").split("/")[-1]
    return [path for path in (card / "builds").iterdir() if path.name != own]


def compiled_any(staging):
    """Whether the build has compiled an object of a target (not one of configuring's own checks)."""
    return (staging / "build.ninja").exists() and any(
        any(part.endswith(".dir") for part in path.parts) for path in staging.rglob("*.o"))


# (moment, what shows the second run has reached it: a test on its staging
#  folder, or None for the lock alone)
MOMENTS = [
    ("holding the lock", None),
    ("pictures prepared", lambda staging: (staging / "pictures" / "8.jpg").exists()),
    ("configured", lambda staging: (staging / "build.ninja").exists()),
    ("compiling", lambda staging: compiled_any(staging)),
    ("one program linked", lambda staging: (staging / "app" / "festcard-open").exists()),
]


class InterruptedTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="festcard-interrupted-"))
        # Other photos: the first two swapped.
        cls.photos = cls.work / "photos"
        shutil.copytree(PHOTOS, cls.photos)
        first, second = sorted(cls.photos.iterdir())[:2]
        first.rename(cls.work / "swap")
        second.rename(first)
        (cls.work / "swap").rename(second)
        cls.word_file = cls.work / "word"
        cls.word_file.write_text(SECOND_WORD + "\n")
        cls.before = state(CARD)
        # Staging folders a faulty run left are not taken for a later run's.
        cls.left_over = []

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def start(self):
        # A session of its own, as a terminal's foreground job is a group of its own.
        run = subprocess.Popen([str(MAKE_CARD), str(self.photos), "--word-file", str(self.word_file),
                                 "--caption", "Другий підпис", "--out", str(CARD)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, start_new_session=True,
                                env=dict(os.environ, FESTCARD_WINDOWS_CACHE=str(self.work / "no-windows")))
        self.addCleanup(self.stop, run)
        return run

    @staticmethod
    def stop(run):
        """Ends a run the test left going (it failed before it could), and closes its pipe."""
        if run.poll() is None:
            os.killpg(run.pid, signal.SIGTERM)
        run.communicate(timeout=300)

    def reached(self, run, moment):
        """Waits until run holds the lock and has reached moment (failing if it ends first); its staging folder."""
        def waited(probe, what):
            seen = wait_for(lambda: (run.poll(), probe()), lambda seen: seen[0] is not None or seen[1],
                            what, timeout=600)
            self.assertIsNone(seen[0], f"the second run ended before {what}")
            return seen[1]
        making = CARD / ".making"
        waited(lambda: making.is_file() and making.read_text().strip() == str(run.pid), "holding the lock")
        if moment is None:
            return None
        new = waited(lambda: next((path for path in staging_folders(CARD) if path not in self.left_over), None),
                     "its staging folder")
        waited(lambda: moment(new), "its moment")
        return new

    def check_left_as_it_was(self, run):
        _, messages = run.communicate(timeout=300)
        self.assertNotEqual(run.returncode, 0, messages.decode(errors="replace"))
        self.assertEqual(state(CARD), self.before)
        left = staging_folders(CARD)
        self.left_over += left
        self.assertEqual(left, [], "a staging folder is left")
        leftovers = [path for path in CARD.rglob("*") if path.is_file() and SECOND_WORD.encode() in path.read_bytes()]
        self.assertEqual(leftovers, [], "a file holding the second run's word is left")

    def test_sigint_at_each_moment(self):
        for moment, reached in MOMENTS:
            with self.subTest(moment):
                run = self.start()
                started = time.monotonic()
                self.reached(run, reached)
                print(f"\nSIGINT when {moment}, {time.monotonic() - started:.1f} s in", file=sys.stderr)
                os.killpg(run.pid, signal.SIGINT)
                self.check_left_as_it_was(run)

    def test_sigterm_and_sighup_to_the_script_alone(self):
        for stop in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(stop.name):
                run = self.start()
                self.reached(run, MOMENTS[3][1])
                os.kill(run.pid, stop)
                self.check_left_as_it_was(run)

    def test_a_second_run_at_once_is_refused_naming_the_first(self):
        first = self.start()
        self.reached(first, None)
        second = self.start()
        _, messages = second.communicate(timeout=300)
        message = messages.decode(errors="replace")
        self.assertEqual(second.returncode, 1, message)
        self.assertIn(f"another run of tools/make_card.sh (process {first.pid})", message)
        os.killpg(first.pid, signal.SIGINT)
        self.check_left_as_it_was(first)


if __name__ == "__main__":
    unittest.main(verbosity=2)
