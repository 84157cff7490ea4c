#!/usr/bin/python3
"""What tools/make_card.sh shows the sender, on a build that stands in for
CMake (a `cmake` first on PATH that prints ninja's status lines and makes
the programs' files, or fails): without a terminal one line per step; at a
terminal a bar per step that moves with the build; on a failure the log
named and its last lines shown, the card before left as it was; and never
the word, in what it shows or in its log.

Usage: test_shown.py SOURCE-DIR
"""

import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import unittest
from pathlib import Path

import make_test_photos

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from waiting import wait_for  # noqa: E402

MAKE_CARD = Path(sys.argv[1]) / "tools" / "make_card.sh"
del sys.argv[1:2]
WORD = "Сніг іде!"
EDGES = 30
# A job that, stopped, takes a second to end and then writes its output, as
# a compiler may after ninja has gone; it notes whether its build folder was
# still there.
LINGERING_JOB = """import signal, sys, time
from pathlib import Path
build, note = Path(sys.argv[1]), Path(sys.argv[2])
def stopped(*_):
    time.sleep(1)
    there = build.is_dir()
    if there:
        (build / "late.o").write_text("written after the build was stopped")
    note.write_text("there" if there else "gone")
    sys.exit(0)
signal.signal(signal.SIGTERM, stopped)
signal.alarm(120)
note.with_suffix(".started").write_text("")
while True:
    signal.pause()
"""
FAKE_CMAKE = f"""#!/usr/bin/python3
import os, signal, subprocess, sys
from pathlib import Path
if sys.argv[1] != "--build":
    print("-- Configuring done")
    sys.exit(0)
build = Path(sys.argv[2])
if os.environ.get("FAKE_BUILD_LINGERS"):
    # As ninja runs a job: in a process group of its own; stopped, it passes
    # the signal on to the job's group and ends without waiting for all of it.
    job = subprocess.Popen([sys.executable, "-c", {LINGERING_JOB!r}, str(build), os.environ["FAKE_BUILD_LINGERS"]],
                           process_group=0)
    signal.signal(signal.SIGTERM, lambda *_: (os.killpg(job.pid, signal.SIGTERM), os._exit(1)))
    print("[1/{EDGES}] Building edge 1", flush=True)
    while True:
        signal.pause()
for edge in range(1, {EDGES} + 1):
    print(f"[{{edge}}/{EDGES}] Building edge {{edge}}", flush=True)
if os.environ.get("FAKE_BUILD_FAILS"):
    print("the compiler said no", flush=True)
    sys.exit(1)
(build / "app").mkdir()
for program in ("festcard-open", "festcard-locked"):
    (build / "app" / program).write_text("a program")
(build / "cmake_install.cmake").write_text("")
"""
STEPS = ["the photos", "the Linux programs", "the Windows programs", "the portable Linux programs"]


class ShownTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="festcard-shown-"))
        make_test_photos.make(cls.work / "photos")
        cls.word_file = cls.work / "word"
        cls.word_file.write_text(WORD + "\n")
        fake = cls.work / "bin" / "cmake"
        fake.parent.mkdir()
        fake.write_text(FAKE_CMAKE)
        fake.chmod(0o755)
        # Neither the Windows nor the portable build is set up.
        cls.environment = dict(os.environ, PATH=f"{fake.parent}:{os.environ['PATH']}",
                               FESTCARD_WINDOWS_CACHE=str(cls.work / "none"),
                               FESTCARD_PORTABLE_CACHE=str(cls.work / "none"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def arguments(self, out):
        return [str(MAKE_CARD), str(self.work / "photos"), "--word-file", str(self.word_file), "--out", str(out)]

    def make(self, out, **environment):
        return subprocess.run(self.arguments(out), stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=300, env=dict(self.environment, **environment))

    def assertWordNowhere(self, out, *shown):
        for text in shown:
            self.assertNotIn(WORD, text)
        holding = [path for path in out.rglob("*") if path.is_file() and WORD.encode() in path.read_bytes()
                   and path.name != "unlockword"]
        self.assertEqual(holding, [], "the word is in make_card's output")

    def test_without_a_terminal_one_line_per_step(self):
        out = self.work / "plain"
        result = self.make(out)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), len(STEPS), result.stderr)
        for line, step in zip(lines, STEPS):
            self.assertRegex(line, rf"^make_card\.sh: {step}( …|: not made)")
        self.assertRegex(lines[1], r"… done \(\d+ s\)$")
        self.assertIn("not made: the Windows cross-build is not set up", lines[2])
        self.assertIn(f"  {out}/app/festcard-locked\n", result.stdout)
        self.assertIn(f"{out}/make_card.log", result.stdout)
        self.assertIn(f"[{EDGES}/{EDGES}] Building edge {EDGES}", (out / "make_card.log").read_text())
        self.assertTrue((out / "app" / "festcard-open").is_file())
        self.assertWordNowhere(out, result.stderr, result.stdout)

    def test_a_failed_build_names_its_log_shows_its_end_and_leaves_the_card_before(self):
        out = self.work / "failed"
        self.assertEqual(self.make(out).returncode, 0)
        card_before = os.readlink(out / "card")
        before = {path: path.read_bytes() for path in (out / "card").rglob("*") if path.is_file()}
        result = self.make(out, FAKE_BUILD_FAILS="1")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("the Linux programs failed; the card before is as it was", result.stderr)
        self.assertIn(f"{out}/make_card.log", result.stderr)
        # Its last lines, not all of it.
        self.assertIn("the compiler said no", result.stderr)
        self.assertIn(f"[{EDGES}/{EDGES}]", result.stderr)
        self.assertNotIn(f"[1/{EDGES}]", result.stderr)
        self.assertIn("the compiler said no", (out / "make_card.log").read_text())
        self.assertEqual(os.readlink(out / "card"), card_before)
        self.assertEqual({path: path.read_bytes() for path in (out / "card").rglob("*") if path.is_file()}, before)
        self.assertEqual([path.name for path in (out / "builds").iterdir()], [card_before.split("/")[-1]],
                         "a staging folder is left")
        self.assertFalse((out / ".making").exists())
        self.assertWordNowhere(out, result.stderr, result.stdout)

    def test_stopped_it_waits_for_the_last_process_of_the_build(self):
        out, note = self.work / "stopped", self.work / "lingering"
        run = subprocess.Popen(self.arguments(out), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=dict(self.environment, FAKE_BUILD_LINGERS=str(note)))
        try:
            wait_for(lambda: (run.poll(), note.with_suffix(".started").exists()),
                     lambda seen: seen[0] is not None or seen[1], "the build's job to start", timeout=120)
            os.kill(run.pid, signal.SIGINT)
            _, messages = run.communicate(timeout=120)
        finally:
            if run.poll() is None:
                run.kill()
        self.assertEqual(run.returncode, 130, messages)
        wait_for(note.exists, bool, "the job to end", timeout=30)
        self.assertEqual(note.read_text(), "there", "the staging folder went while a process of the build still ran")
        self.assertFalse(out.exists(), "a run stopped in a folder it made leaves it")

    def test_at_a_terminal_a_bar_moves_with_the_build(self):
        out = self.work / "terminal"
        status, shown = at_terminal(self.arguments(out), self.environment, columns=100)
        self.assertEqual(status, 0, shown)
        linux = [drawn for drawn in re.split(r"[\r\n]", shown) if drawn.startswith("  the Linux programs")]
        counts = [int(found[1]) for drawn in linux if (found := re.search(rf" (\d+)/{EDGES} ", drawn))]
        self.assertEqual(counts, sorted(counts))
        self.assertGreaterEqual(len(set(counts)), EDGES // 2, "the bar did not move with the build")
        self.assertTrue(all(len(drawn) <= 99 for drawn in linux), "a line is wider than the terminal")
        self.assertIn("#" * 20, linux[-1])
        self.assertTrue(linux[-1].rstrip().endswith(" s") and " done " in linux[-1], linux[-1])
        self.assertNotIn(WORD, shown)


def at_terminal(arguments, environment, columns):
    """Runs arguments at a pseudo-terminal columns wide; its exit status and all it showed."""
    main, side = pty.openpty()
    fcntl.ioctl(side, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=side, stderr=side, env=environment)
    os.close(side)
    shown = b""
    while True:
        ready, _, _ = select.select([main], [], [], 300)
        if not ready:
            process.kill()
            break
        try:
            chunk = os.read(main, 65536)
        except OSError:  # the program ended
            break
        if not chunk:
            break
        shown += chunk
    os.close(main)
    return process.wait(timeout=60), shown.decode(errors="replace")


if __name__ == "__main__":
    unittest.main(verbosity=2)
