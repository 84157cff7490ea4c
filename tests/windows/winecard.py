"""The Windows programs under Wine, on a private X server, driven as a person would.

Builds on the Linux end-to-end helpers (tests/e2e/xcard.py): the same Xvfb
with the Ukrainian and US English keyboard layouts, the same real input
through xdotool and the same reading of the card's window from screenshots. What is Wine's own is
here: each test program gets a Wine prefix of its own in the build tree,
made before any card starts, and each card is its .exe alone, copied from
its portable folder into an empty folder of the prefix's desktop whose path
has Cyrillic letters and spaces, as someone who was sent just the .exe would
start it.

FESTCARD_WINDOWS_BUILD names the Windows build tree (build-windows/); the
programs are taken from its portable/ folder and the unlock word from its
CMake cache. FESTCARD_WIN32_TEST_PROGRAMS names the folder of the tests' own
Win32 programs (nativecontrols.exe, windowrect.exe).
"""

import getpass
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))

import xcard  # noqa: E402

WINDOWS_BUILD = Path(os.environ.get("FESTCARD_WINDOWS_BUILD", ""))
WIN32_TEST_PROGRAMS = os.environ.get("FESTCARD_WIN32_TEST_PROGRAMS", "")


def win32_test_program(name):
    """The path of one of the tests' own Win32 programs; fails clearly where it is not built."""
    program = Path(WIN32_TEST_PROGRAMS) / name
    if not WIN32_TEST_PROGRAMS or not program.is_file():
        raise RuntimeError(f"{name} is not built: FESTCARD_WIN32_TEST_PROGRAMS must name the folder that holds it")
    return program
WINE_SH = Path(__file__).resolve().parent.parent.parent / "tools" / "windows" / "wine.sh"
PROGRAM_NAMES = ("festcard-open", "festcard-locked")
# The folder each card is started from, on the desktop of the prefix's user.
DESKTOP_FOLDERS = {"festcard-open": "листівка від Олі", "festcard-locked": "замкнена листівка від Олі"}
# Wine draws the focused slider's dotted focus frame on its outermost pixels;
# the slider is read inside it, as if it were one pixel smaller all round.
SLIDER_INSIDE_FOCUS_FRAME = (11, 613, 156, 24)


def portable_folder(program):
    return WINDOWS_BUILD / "portable" / program


def executable(program):
    return portable_folder(program) / f"{program}.exe"


def build_setting(name):
    """A setting the programs were built with, from the build's CMake cache."""
    cache = (WINDOWS_BUILD / "CMakeCache.txt").read_text(encoding="utf-8")
    found = re.search(rf"^{name}:STRING=(.*)$", cache, re.MULTILINE)
    if not found:
        raise RuntimeError(f"the Windows build's cache holds no {name}")
    return found.group(1)


def unlock_word():
    return build_setting("UnlockWord")


def caption():
    return build_setting("CardCaption")


def card_process_log(log):
    """The lines of Wine's log (WINEDEBUG with +pid) that the card's own process wrote.

    Wine's helper processes (explorer.exe, services.exe) log too and take the
    common controls 6 themselves."""
    card = re.search(r"^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\w+ Loaded L\"[^\"]*\\festcard-[a-z]+\.exe\"", log,
                     re.MULTILINE)
    if not card:
        raise AssertionError("the log shows no festcard program loaded")
    return [line for line in log.splitlines() if line.startswith(card.group(1) + ":")]


def wine_string(text):
    """A string as Wine's log writes it, read back: \\\\ for a backslash, \\XXXX
    for a character beyond ASCII (the card's Cyrillic folder)."""
    return re.sub(r"\\(\\|[0-9a-fA-F]{4})", lambda escape: "\\" if escape.group(1) == "\\" else chr(
        int(escape.group(1), 16)), text)


def loaded_modules(lines):
    """The Windows paths of the modules the lines say were loaded."""
    return [wine_string(found.group(1)) for found in
            (re.search(r"trace:loaddll:\w+ Loaded L\"([^\"]+)\"", line) for line in lines) if found]


def require_build():
    missing = [str(executable(p)) for p in PROGRAM_NAMES if not executable(p).is_file()]
    if missing:
        raise RuntimeError("not built: " + ", ".join(missing) + " (tools/build.sh windows builds them)")


class WinePrefix:
    """A Wine prefix of the test's own, made once and shared by its cards."""

    def __init__(self, path):
        self.path = Path(path)
        shutil.rmtree(self.path, ignore_errors=True)
        self.path.mkdir(parents=True)
        loader = subprocess.run(["dpkg", "-L", "wine64"], capture_output=True, text=True, check=True).stdout
        self.wineserver = next(Path(line).with_name("wineserver") for line in loader.splitlines()
                               if line.endswith("/wine64"))

    def env(self):
        return dict(os.environ, WINEPREFIX=str(self.path))

    def make(self, server):
        """Runs Wine's first start to its end, so no card waits for it."""
        subprocess.run([str(WINE_SH), str(self.path), "--", "wineboot", "--init"], env=server.env(),
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=300, check=True)
        self.wait()
        return self

    def wait(self):
        subprocess.run([str(self.wineserver), "-w"], env=self.env(), timeout=300, check=True)

    def run(self, server, program, *arguments):
        """Runs a Windows program in this prefix to its end; what it printed."""
        result = subprocess.run([str(WINE_SH), str(self.path), "--", str(program), *arguments], env=server.env(),
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise RuntimeError(f"{program} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def set_display_scale(self, server, dots_per_inch):
        """The display scale Windows offers, as its dots per inch (96 is 100 %),
        for every program started from now on."""
        self.run(server, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                 "/d", str(dots_per_inch), "/f")

    def stop(self):
        subprocess.run([str(self.wineserver), "-k"], env=self.env(), capture_output=True, timeout=60)

    def desktop_folder(self, program):
        """The folder on the desktop of the prefix's user that the card is started from."""
        return self.path / "drive_c" / "users" / getpass.getuser() / "Робочий стіл" / DESKTOP_FOLDERS[program]

    def alone(self, program):
        """The program's .exe copied by itself into its desktop folder, emptied first."""
        folder = self.desktop_folder(program)
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        return Path(shutil.copy2(executable(program), folder))

    def launcher(self, program):
        """A script that starts the program's .exe in this prefix from its
        desktop folder (alone puts it there), for xcard.Card to run.

        Wine hands the environment on to the program: Qt there must not be
        told to use the X11 platform the Linux tests ask for."""
        exe = self.desktop_folder(program) / f"{program}.exe"
        script = self.path / f"{program}.sh"
        script.write_text("#!/bin/sh\nunset QT_QPA_PLATFORM\n"
                          f"exec '{WINE_SH}' '{self.path}' -- '{exe}'\n")
        script.chmod(0o755)
        return str(script)


def stars(shot):
    """How many password characters ("*") the password field echoes.

    Wine draws them thin and grey-antialiased, lighter than the Linux
    programs' stars: any column clearly darker than the field's white counts."""
    x, y, width, height = xcard.FIELD
    marked = sorted({column for row in range(y + 3, y + height - 3) for column in range(x + 3, x + width - 3)
                     if min(shot.pixel(column, row)) < 230})
    # The text cursor is a single column; every star is wider.
    return sum(1 for start, end in xcard._runs(marked) if end - start >= 2)


class WineCard(xcard.Card):
    """A card under Wine. With no window manager Wine leaves X's input focus
    where it is (following the pointer), so a click into the password field
    gives it the keys without X reporting a focused window."""

    def state(self):
        shot = self.client()
        return self.shown_picture(shot)[0], self.slider_position(shot), stars(shot)

    def click_field(self):
        x, y, width, height = xcard.FIELD
        self.click_at(x + width // 2, y + height // 2)

    def activate(self):
        """Makes the window the one that takes the keys, as a click on a bare
        part of it does: between the slider and the password field."""
        self.click_at(450, 630)

    def point_at_slider(self):
        x, y, width, height = xcard.SLIDER
        self.server.move(self.geometry[0] + x + width // 2, self.geometry[1] + y + height // 2)


class WineCardTestCase(xcard.CardTestCase):
    """A test case with its own X server and a Wine prefix, made once for all its tests.

    Test cases of one module that name the same prefix_name share one prefix,
    made by the first of them: each stops Wine's processes when it ends, so
    the next starts them anew on its own X server."""

    prefix_name = None
    _made = {}

    @classmethod
    def setUpClass(cls):
        require_build()
        xcard.SLIDER = SLIDER_INSIDE_FOCUS_FRAME
        name = cls.prefix_name or cls.__name__
        made = name in cls._made
        cls.prefix = cls._made[name] if made else WinePrefix(WINDOWS_BUILD / "wine-tests" / name)
        for program in PROGRAM_NAMES:
            xcard.PROGRAMS[program] = cls.prefix.launcher(program)
        super().setUpClass()
        if not made:
            cls._made[name] = cls.prefix.make(cls.server)
        for program in PROGRAM_NAMES:
            cls.prefix.alone(program)

    @classmethod
    def tearDownClass(cls):
        cls.prefix.stop()
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        # Cleanups run last first: this one after every program the test
        # started has been stopped, waiting for Wine's own processes for them.
        self.addCleanup(self.prefix.wait)

    def start(self, program, **options):
        # Wine's programs are not on the accessibility bus: the slider is read off the screen.
        card = WineCard(self.server, program, self.pictures, accessible=False, **options)
        self.addCleanup(card.stop)
        self.cards.append(card)
        return card

    def start_native_controls(self):
        native = NativeControls(self.server, self.prefix)
        self.addCleanup(native.stop)
        return native

    def window_rectangles(self, caption):
        """(outer rectangle, client area) of the window so captioned, each
        (x, y, width, height), as Windows counts them."""
        values = [int(v) for v in self.prefix.run(self.server, win32_test_program("windowrect.exe"), caption).split()]
        return tuple(values[:4]), tuple(values[4:])


class NativeControls:
    """The tests' own Win32 program with the platform's trackbar and password
    field, set up as the card's are (nativecontrols.c), in a window below the card's."""

    PLACE = (20, 880)
    TRACKBAR = (10, 10, 158, 26)
    FIELD = (200, 12, 151, 23)
    CAPTION = (10, 50, 100, 20)
    # Inside the window, clear of both controls.
    EMPTY = (300, 60, 20, 20)

    def __init__(self, server, prefix):
        self.server = server
        self.output = Path(server.workdir) / "nativecontrols.log"
        env = server.env()
        env.pop("QT_QPA_PLATFORM", None)
        with open(self.output, "wb") as output:
            self.process = subprocess.Popen(
                [str(WINE_SH), str(prefix.path), "--", str(win32_test_program("nativecontrols.exe")),
                 *(str(v) for v in self.PLACE)], env=env, stdin=subprocess.PIPE, stdout=output,
                stderr=subprocess.DEVNULL, preexec_fn=xcard._die_with_parent)
        xcard.wait_for(self._lines, lambda lines: "ready" in lines, "the native controls to start")
        found = xcard.wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^native controls$"], env=server.env(),
            capture_output=True, text=True).stdout.split(), lambda windows: len(windows) == 1,
            "the native controls' window")
        self.window = int(found[0])
        info = server.run("xwininfo", "-id", str(self.window))
        self.origin = tuple(int(re.search(rf"Absolute upper-left {axis}:\s+(-?\d+)", info).group(1)) for axis in "XY")

    def stop(self):
        self.process.stdin.close()
        xcard._stop(self.process)

    def put_on_clipboard(self, text):
        """Puts text on Windows' clipboard, as copying it in a Windows
        program would, and waits until it is there."""
        before = self._lines().count("clipped")
        self.process.stdin.write(f"clip {text.encode().hex() or '-'}\n".encode())
        self.process.stdin.flush()
        xcard.wait_for(lambda: self._lines().count("clipped"), lambda count: count > before,
                       "the text on the clipboard")

    def caption(self):
        """What the screen shows of the static text's box."""
        x, y, width, height = self.CAPTION
        return self.server.screenshot().crop(self.origin[0] + x, self.origin[1] + y, width, height)

    def _lines(self):
        return self.output.read_text(errors="replace").splitlines()

    def _reports(self):
        return [line.split()[1:] for line in self._lines() if line.startswith("state ")]

    def at(self, box):
        """The middle of a box of the window's client area, on the screen."""
        x, y, width, height = box
        return self.origin[0] + x + width // 2, self.origin[1] + y + height // 2

    def operate_trackbar(self, act, reports):
        """Activates the window, which focuses the trackbar, points at the
        trackbar, runs act(), which causes that many reports, and returns the
        last: (trackbar position, field text)."""
        return self._operate(lambda: self.server.move(*self.at(self.TRACKBAR)), act, reports)

    def operate_field(self, act, reports):
        """The same for the field, which a click focuses."""
        return self._operate(lambda: self.server.click(*self.at(self.FIELD)), act, reports)

    def _operate(self, reach, act, reports):
        before = len(self._reports())
        self.server.click(*self.at(self.EMPTY))
        reach()
        act()
        seen = xcard.wait_for(self._reports, lambda seen: len(seen) >= before + reports,
                              f"{reports} reports from the native controls")
        position, text = seen[before + reports - 1]
        return int(position), "" if text == "-" else bytes.fromhex(text).decode("utf-8")
