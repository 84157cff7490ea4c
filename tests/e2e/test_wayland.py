#!/usr/bin/env python3
"""Each card on Wayland: Weston, headless, as Debian ships it, with Qt's
Wayland platform. Each program starts, gets its window configured by the
compositor, and names itself with its desktop entry's id (the app id), so
that a desktop can match the window to the entry's name and icon. The
locked card's window asks for one size only.

What the program tells the compositor is read from Wayland's own protocol
log (WAYLAND_DEBUG=1, on the program's stderr).

Usage: test_wayland.py (FESTCARD_OPEN, FESTCARD_LOCKED: the programs;
FESTCARD_DESKTOP_IDS: "program=id,..." as the build names them.)
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from waiting import die_with_parent, stop, wait_for

PROGRAMS = {"festcard-open": os.environ.get("FESTCARD_OPEN", ""),
            "festcard-locked": os.environ.get("FESTCARD_LOCKED", "")}
DESKTOP_IDS = dict(pair.split("=", 1) for pair in os.environ.get("FESTCARD_DESKTOP_IDS", "").split(",") if pair)
SOCKET = "festcard-wayland"

# program, the sizes it may take (minimum, maximum; 0 by 0 for no limit)
WINDOWS = [
    ("festcard-open", ((0, 0), (0, 0))),
    ("festcard-locked", ((810, 650), (810, 650))),
]


class Weston:
    """A headless Weston on its own runtime folder."""

    def __init__(self):
        self.workdir = tempfile.mkdtemp(prefix="festcard-wayland-")
        self.runtime = os.path.join(self.workdir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("QT_", "XDG_", "WAYLAND", "DISPLAY"))}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, LC_ALL="C.UTF-8")
        self.log_path = os.path.join(self.workdir, "weston.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--width=1366", "--height=768",
                 "--idle-time=0"],
                env=self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=die_with_parent)
        wait_for(self._listening, bool, "Weston to listen on its socket")

    def _listening(self):
        if self.process.poll() is not None:
            raise AssertionError(f"weston ended with {self.process.returncode}: {self.log()}")
        return os.path.exists(os.path.join(self.runtime, SOCKET))

    def log(self):
        with open(self.log_path, errors="replace") as file:
            return file.read()

    def stop(self):
        stop(self.process)
        shutil.rmtree(self.workdir, ignore_errors=True)


class Client:
    """One run of a card program on Weston, with its protocol log."""

    def __init__(self, weston, program):
        self.log_path = os.path.join(weston.workdir, f"{program}.log")
        env = dict(weston.env, WAYLAND_DISPLAY=SOCKET, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="1")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([PROGRAMS[program]], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=log, preexec_fn=die_with_parent)

    def log(self):
        with open(self.log_path, errors="replace") as file:
            return file.read()

    def requests(self, request):
        """The arguments of every request of the given name the program sent (" -> object@id.request(...)")."""
        return re.findall(rf"-> \w+@\d+\.{request}\((.*)\)", self.log())

    def configured(self):
        """Whether the compositor has configured the window; fails once the program has ended."""
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with {self.process.returncode}: {self.log()[-2000:]}")
        return re.search(r"\] xdg_toplevel@\d+\.configure\(", self.log()) is not None

    def stop(self):
        stop(self.process)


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
        client = Client(self.weston, program)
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
