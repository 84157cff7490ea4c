"""Weston, as Debian ships it, and card programs on it through Qt's Wayland
platform. Each Weston has a runtime folder of its own; what a program tells
the compositor is read from Wayland's own protocol log (WAYLAND_DEBUG=1, on
the program's stderr)."""

import os
import re
import shutil
import subprocess
import tempfile

import isolation
from waiting import die_with_parent, stop, wait_for

SOCKET = "festcard-wayland"
OUTPUT = (1366, 768)

# On an X server: the desktop shell with a plain background, no panel and no
# animations, so that a screenshot of the X server shows the windows alone,
# where they are at once.
DESKTOP = """\
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff204060
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
"""
BACKGROUND = (0x20, 0x40, 0x60)


class Weston:
    """Weston, headless, or showing its desktop on the X server x (an
    xcard.XServer at least as big as the output; the output at its top left)."""

    def __init__(self, x=None):
        self.workdir = tempfile.mkdtemp(prefix="festcard-wayland-")
        self.runtime = os.path.join(self.workdir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = isolation.environment(self.workdir, leave_out=("QT_", "XDG_", "WAYLAND", "DISPLAY"))
        self.env.update(XDG_RUNTIME_DIR=self.runtime, LC_ALL="C.UTF-8")
        command = ["weston", f"--socket={SOCKET}", "--width=%d" % OUTPUT[0], "--height=%d" % OUTPUT[1]]
        weston_env = dict(self.env)
        if x is None:
            command += ["--backend=headless-backend.so", "--idle-time=0"]
        else:
            config = os.path.join(self.workdir, "weston.ini")
            with open(config, "w") as file:
                file.write(DESKTOP)
            command += ["--backend=x11-backend.so", "--use-pixman", f"--config={config}"]
            weston_env["DISPLAY"] = x.display
        self.log_path = os.path.join(self.workdir, "weston.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(command, env=weston_env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=log, preexec_fn=die_with_parent)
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

    def __init__(self, weston, program, path):
        self.log_path = os.path.join(weston.workdir, f"{program}.log")
        env = dict(weston.env, WAYLAND_DISPLAY=SOCKET, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="1")
        if "ASAN_OPTIONS" in env:
            # Built with AddressSanitizer: Qt's Wayland platform leaves
            # libwayland-client's proxies of the compositor's globals at exit,
            # and memory of a plugin it has unloaded, which LeakSanitizer
            # cannot name to be suppressed. Every other check stays on; the
            # X11 tests still look for leaks.
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([path], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=log, preexec_fn=die_with_parent)

    def log(self):
        with open(self.log_path, errors="replace") as file:
            return file.read()

    def requests(self, request, interface=r"\w+"):
        """The arguments of every request of the given name the program sent
        (" -> interface@id.request(...)"), to objects of any interface or of the one named."""
        return re.findall(rf"-> {interface}@\d+\.{request}\((.*)\)", self.log())

    def events(self, event):
        """The arguments of every event of the given name the program received ("] object@id.event(...)")."""
        return re.findall(rf"\] \w+@\d+\.{event}\((.*)\)", self.log())

    def pointer(self):
        """Where the program was last told the pointer is, on its surface
        (the frame's top-left is 0, 0); None while it is elsewhere."""
        seen = re.findall(r"\] wl_pointer@\d+\.(?:enter\(\d+, wl_surface@\d+|motion\(\d+), ([\d.-]+), ([\d.-]+)\)"
                          r"|\] wl_pointer@\d+\.(leave)\(", self.log())
        if not seen or seen[-1][2]:
            return None
        return round(float(seen[-1][0])), round(float(seen[-1][1]))

    def running(self):
        """Fails, with the end of the log, once the program has ended."""
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with {self.process.returncode}: {self.log()[-2000:]}")
        return True

    def configured(self):
        """Whether the compositor has configured the window; fails once the program has ended."""
        return self.running() and re.search(r"\] xdg_toplevel@\d+\.configure\(", self.log()) is not None

    def stop(self):
        stop(self.process)
