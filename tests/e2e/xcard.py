"""The built card programs on a private X server, driven as a person would.

Each test program starts its own Xvfb: the server picks a free display number
itself (-displayfd), so tests can run side by side and next to anyone else's
X servers. No window manager runs: the card's window then lands exactly where
it asks to be, its client area is the whole window, and the size hints it
gives are left for us to read. Keyboard focus needs no window manager either:
a click makes the program take the input focus.

All input is real X input, sent through XTEST by xdotool (mouse moves, clicks,
keys, typed text). What the window shows is read from screenshots of the root
window (ImageMagick's import, read with Pillow) and from the window's
properties (xprop, xwininfo): what the picture area shows is told by comparing
a 32 x 24 thumbnail of it with thumbnails of the committed pictures, made
when the test runs. What the slider reads comes from the accessibility tree
(AT-SPI, see assistive.py), as a screen reader would hear it.

The keyboard layouts are set to Ukrainian, then US English, before a program
starts, so that every character typed (Cyrillic letters, "!") and every Latin
shortcut (Ctrl+A, Ctrl+V) has a key of its own and xdotool never has to remap
a spare key while the program is reading the keyboard. A remapped key is a
race: a program that reads the changed keymap only after xdotool has put it
back sees a key with no symbol, and the keystroke is lost.

Everything waits for a condition with a deadline; nothing sleeps a fixed time
to let the program catch up.
"""

import contextlib
import os
import re
import select
import shutil
import subprocess
import tempfile
import time
import unittest

from PIL import Image as PilImage, ImageChops, ImageStat

import assistive
import isolation
from waiting import DEADLINE, die_with_parent as _die_with_parent, stop as _stop, wait_for  # noqa: F401

PROGRAMS = {
    "festcard-open": os.environ.get("FESTCARD_OPEN", ""),
    "festcard-locked": os.environ.get("FESTCARD_LOCKED", ""),
}
PICTURES_DIR = os.environ.get("FESTCARD_PICTURES", "")

CAPTION = "Зі святом!"
WINDOW_POSITION = (327, 185)
CLIENT_SIZE = (810, 650)
PICTURE_AREA = (5, 5, 800, 600)
SLIDER = (10, 612, 158, 26)
FIELD = (648, 616, 151, 23)

# A screenshot thumbnail matches a picture when the mean difference per colour
# channel (0 to 255) is at most this.
MATCH_TOLERANCE = 2.0
# Two pictures closer than this cannot be told apart reliably.
MIN_PICTURE_DISTANCE = 2 * MATCH_TOLERANCE

TOOLS = ("Xvfb", "setxkbmap", "xdotool", "xprop", "xwininfo", "import", "convert", "compare", "xclip")


def require_tools():
    """Fails with a clear message when a program the tests drive is missing."""
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        raise RuntimeError(
            "missing " + ", ".join(missing) + ": install Debian's xvfb, xdotool, x11-utils, xclip and imagemagick "
            "(tools/build.sh test does)")
    for name, path in PROGRAMS.items():
        if not path or not os.access(path, os.X_OK):
            raise RuntimeError(f"{name} is not built (set {name.upper().replace('-', '_')} to the program)")
    if not PICTURES_DIR or not os.path.isdir(PICTURES_DIR):
        raise RuntimeError("FESTCARD_PICTURES must name the folder of the committed pictures")
    # The programs carry the pictures they were built with; the references are
    # made from the pictures as they are now.
    for name, path in PROGRAMS.items():
        for n in range(1, 9):
            if os.path.getmtime(Pictures.path(n)) > os.path.getmtime(path):
                raise RuntimeError(f"{n}.jpg is newer than {name}: build again")


# --- images ------------------------------------------------------------------

class Image:
    """An RGB image, 8 bits a channel."""

    def __init__(self, pil):
        self.pil = pil.convert("RGB")
        self.width, self.height = self.pil.size
        self._pixels = self.pil.load()

    @classmethod
    def open(cls, path):
        with PilImage.open(path) as image:
            return cls(image)

    def save(self, path):
        self.pil.save(path)

    def pixel(self, x, y):
        return self._pixels[x, y]

    def crop(self, x, y, width, height):
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise ValueError(f"{width}x{height}+{x}+{y} is not inside {self.width}x{self.height}")
        return Image(self.pil.crop((x, y, x + width, y + height)))

    def is_uniform(self, colour):
        return all(extrema == (c, c) for extrema, c in zip(self.pil.getextrema(), colour))

    def thumbnail(self):
        """Reduced to 32 x 24, each pixel the mean of the area it covers."""
        return Image(self.pil.resize(THUMBNAIL, PilImage.Resampling.BOX))

    def __repr__(self):
        return f"<{self.width}x{self.height} image>"


THUMBNAIL = (32, 24)


def mean_difference(a, b):
    """The mean difference per colour channel of two images of one size, 0 to 255."""
    if (a.width, a.height) != (b.width, b.height):
        raise ValueError("images of different sizes")
    return sum(ImageStat.Stat(ImageChops.difference(a.pil, b.pil)).mean) / 3


def compare_mae(a_path, b_path):
    """ImageMagick's mean absolute error of two image files, scaled to 0..255."""
    result = subprocess.run(["compare", "-metric", "MAE", a_path, b_path, "null:"],
                            capture_output=True, text=True, timeout=120)
    if result.returncode not in (0, 1):
        raise RuntimeError(f"compare failed: {result.stderr.strip()}")
    normalized = re.search(r"\(([0-9.eE+-]+)\)", result.stderr)
    if not normalized:
        raise RuntimeError(f"compare said: {result.stderr.strip()}")
    return float(normalized.group(1)) * 255


def convert_image(*args):
    subprocess.run(["convert", *args], check=True, capture_output=True, timeout=120)


class Pictures:
    """Thumbnails of the committed pictures as the card shows them (800 x 600)."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.thumbnails = {}
        for n in range(1, 9):
            with PilImage.open(self.path(n)) as picture:
                shown = Image(picture.convert("RGB").resize((800, 600), PilImage.Resampling.BOX))
            self.thumbnails[n] = shown.thumbnail()
        for n in range(1, 9):
            for m in range(n + 1, 9):
                distance = mean_difference(self.thumbnails[n], self.thumbnails[m])
                if distance < MIN_PICTURE_DISTANCE:
                    raise RuntimeError(f"pictures {n} and {m} are too alike to be told apart on the screen "
                                       f"(mean difference {distance:.1f})")

    @staticmethod
    def path(n):
        return os.path.join(PICTURES_DIR, f"{n}.jpg")

    def identify(self, area):
        """The number of the picture the area shows, or -1 and the distances."""
        shown = area.thumbnail()
        distances = {n: mean_difference(shown, reference) for n, reference in self.thumbnails.items()}
        best = min(distances, key=distances.get)
        return (best if distances[best] <= MATCH_TOLERANCE else -1), distances


# --- the X server --------------------------------------------------------------

class XServer:
    """A private Xvfb with the Ukrainian and US English keyboard layouts."""

    def __init__(self, width=1280, height=1024):
        self.size = (width, height)
        self.workdir = tempfile.mkdtemp(prefix="festcard-e2e-")
        runtime = os.path.join(self.workdir, "runtime")
        os.mkdir(runtime, 0o700)
        self.process = None
        self.display = None
        self._env = isolation.environment(self.workdir, leave_out=("QT_", "XDG_", "WAYLAND", "XAUTHORITY", "LC_", "LANG"))
        # xdotool reads the text to type in the locale's encoding; the program wants UTF-8.
        self._env.update(LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        if "ASAN_OPTIONS" in self._env:
            # Built with AddressSanitizer: libxkbcommon-x11, which the xcb
            # platform loads, strndup()s X replies that have no terminating
            # NUL, which the strict string check takes for an overflow.
            self._env["ASAN_OPTIONS"] += ":strict_string_checks=0"

    def start(self):
        try:
            self._start()
        except BaseException:
            # A server that never came up is stopped here, also when it is
            # interrupted: no one else can.
            self.stop()
            raise
        return self

    def _start(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.workdir, "xvfb.log"), "wb")
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.size,
                 "-nolisten", "tcp", "-noreset", "-br"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                preexec_fn=_die_with_parent)
        finally:
            os.close(write_end)
            log.close()
        number = b""
        deadline = time.monotonic() + DEADLINE
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                raise RuntimeError("Xvfb did not start: " + self.log())
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self._env["DISPLAY"] = self.display
        self.run("setxkbmap", "-layout", "ua,us")

    def stop(self):
        if self.process:
            _stop(self.process)
        shutil.rmtree(self.workdir, ignore_errors=True)

    def log(self):
        try:
            with open(os.path.join(self.workdir, "xvfb.log"), errors="replace") as file:
                return file.read()
        except OSError:
            return ""

    def env(self, **extra):
        env = dict(self._env)
        env.update(extra)
        return env

    def run(self, *command):
        """Runs an X client to its end and returns what it printed."""
        result = subprocess.run(command, env=self._env, capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def screenshot(self):
        path = os.path.join(self.workdir, "screen.png")
        self.run("import", "-silent", "-window", "root", "-depth", "8", path)
        return Image.open(path)

    # Real input, through XTEST. The server handles each request in turn, so
    # a click lands where the pointer was moved just before; no waiting needed
    # ("mousemove --sync" would wait for a motion that never comes when the
    # pointer already is there).
    def move(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y))

    def click(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def drag(self, start, end, steps=12):
        self.run("xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1")
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            self.run("xdotool", "mousemove", str(x), str(y))
        self.run("xdotool", "mouseup", "1")

    def key(self, *names):
        self.run("xdotool", "key", "--delay", "30", *names)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "30", text)

    @contextlib.contextmanager
    def clipboard(self, text):
        """Holds text in the clipboard, as the program it was copied from would."""
        owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], env=self._env, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        owner.stdin.write(text.encode())
        owner.stdin.close()
        try:
            wait_for(self._clipboard, lambda held: held == text, "the clipboard to hold the text")
            yield
        finally:
            _stop(owner)

    def _clipboard(self):
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"], env=self._env,
                                capture_output=True, timeout=60)
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None

    def focused_window(self):
        """The window that has the input focus; None while no window has it
        (PointerRoot at start, or the root), when xdotool fails."""
        result = subprocess.run(["xdotool", "getwindowfocus"], env=self._env, capture_output=True, text=True,
                                timeout=60)
        return int(result.stdout) if result.returncode == 0 and result.stdout.strip().isdigit() else None


# --- the card ------------------------------------------------------------------

class Card:
    """One run of a card program, its window and what the window shows.

    Started accessible (the Linux programs), it is on the test's accessibility
    bus, and the slider's position is read from there; otherwise (a program
    that assistive technology cannot reach) from where the thumb is drawn."""

    def __init__(self, server, program, pictures=None, scale=1, extra_env=None, accessible=True):
        self.server = server
        self.program = program
        self.pictures = pictures
        self.scale = scale
        self.last_shot = None
        self.frame = self.slider = None
        if accessible:
            extra_env = {**assistive.session().env(), **(extra_env or {})}
        env = server.env(**(extra_env or {}))
        self.log_path = os.path.join(server.workdir, f"{program}.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([PROGRAMS[program]], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=log, preexec_fn=_die_with_parent)
        try:
            self.window = wait_for(self._find_window, lambda window: window is not None,
                                   f"the window of {program}")
            self.geometry = self.read_geometry()
            if accessible:
                self.frame = assistive.session().frame(self.process.pid, program)
                self.slider = assistive.child(self.frame, assistive.pyatspi.ROLE_SLIDER)
            # Shown means painted: the margin is no longer the black of the bare
            # screen and the slider has been drawn.
            wait_for(self._painted, bool, f"{program} to paint its window")
        except BaseException:
            # A card that never came up is stopped here: no one else can.
            self.stop()
            raise

    def stop(self):
        _stop(self.process)

    def _painted(self):
        # Where the window is as it is painted: a window may be moved to its
        # place once it is framed.
        self.geometry = self.read_geometry()
        shot = self.client()
        if self.background(shot) == (0, 0, 0):
            return False
        x, y, width, height = (self.scale * v for v in SLIDER)
        return not shot.crop(x, y, width, height).is_uniform(self.background(shot))

    def log(self):
        with open(self.log_path, errors="replace") as file:
            return file.read()

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError(f"{self.program} ended with {self.process.returncode}: {self.log()}")
        # --all: windows that match every condition (a window manager's frames have names but no pid).
        result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid), "--name", "."],
                                env=self.server.env(), capture_output=True, text=True, timeout=60)
        windows = result.stdout.split()
        return int(windows[0]) if len(windows) == 1 else None

    # The window as the X server knows it.
    def read_geometry(self):
        info = self.server.run("xwininfo", "-id", str(self.window))
        value = {key: int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
                 for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
        return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"], value["Height"])

    def names(self):
        """The caption as xdotool, WM_NAME and _NET_WM_NAME give it."""
        names = {"xdotool": self.server.run("xdotool", "getwindowname", str(self.window)).rstrip("\n")}
        properties = self.server.run("xprop", "-id", str(self.window), "WM_NAME", "_NET_WM_NAME")
        for line in properties.splitlines():
            found = re.match(r'(\w+)\([A-Z0-9_]+\) = "(.*)"$', line)
            if found:
                names[found.group(1)] = found.group(2)
        return names

    def size_hints(self):
        """The minimum and maximum sizes of WM_NORMAL_HINTS, None where not given."""
        hints = self.server.run("xprop", "-id", str(self.window), "WM_NORMAL_HINTS")
        sizes = {}
        for kind in ("minimum", "maximum"):
            found = re.search(rf"program specified {kind} size: (\d+) by (\d+)", hints)
            sizes[kind] = (int(found.group(1)), int(found.group(2))) if found else None
        return sizes

    def icon_sizes(self):
        """The sizes of the icons in _NET_WM_ICON (width, height, pixels..., one after another)."""
        text = self.server.run("xprop", "-len", "100000000", "-id", str(self.window), "-f", "_NET_WM_ICON", "32c",
                               "_NET_WM_ICON")
        values = [int(v) for v in re.findall(r"\d+", text.partition("=")[2])]
        sizes = []
        at = 0
        while at + 2 <= len(values):
            width, height = values[at], values[at + 1]
            sizes.append((width, height))
            at += 2 + width * height
        return sizes

    # What the window shows.
    def client(self):
        x, y, width, height = self.geometry
        self.last_shot = self.server.screenshot().crop(x, y, width, height)
        return self.last_shot

    def background(self, shot):
        # The window's margin, left of the picture area.
        return shot.pixel(1, self.scale * 300)

    def picture_area(self, shot):
        x, y, width, height = (self.scale * v for v in PICTURE_AREA)
        return shot.crop(x, y, width, height)

    def shown_picture(self, shot=None):
        """The picture the picture area shows: 1 to 8, 0 for bare background, -1 for anything else."""
        shot = shot or self.client()
        area = self.picture_area(shot)
        if area.is_uniform(self.background(shot)):
            return 0, {}
        return self.pictures.identify(area)

    def slider_position(self, shot):
        if self.slider is None:
            return slider_position(shot)
        return round(self.slider.queryValue().currentValue)

    def state(self):
        """(picture shown, slider position, stars in the password field)."""
        shot = self.client()
        return self.shown_picture(shot)[0], self.slider_position(shot), stars(shot)

    def wait_for_state(self, what, picture=None, slider=None, field=None):
        """Waits until the window shows picture, slider position and star count (None: any)."""
        expected = (picture, slider, field)
        return wait_for(self.state,
                        lambda seen: all(e is None or e == s for e, s in zip(expected, seen)),
                        f"{what}: (picture, slider, stars) = {expected}")

    def wait_still(self, what, interval=0.3):
        """Waits until two screenshots of the window, interval seconds apart,
        are the same, and returns the last: nothing is half painted in it."""
        previous = []

        def unchanged(shot):
            same = bool(previous) and previous[-1].pil.tobytes() == shot.pil.tobytes()
            previous[:] = [shot]
            return same
        return wait_for(self.client, unchanged, what, interval=interval)

    # Input on the card's controls, in client coordinates.
    def click_at(self, x, y):
        self.server.click(self.geometry[0] + x, self.geometry[1] + y)

    def click_track(self, side):
        """Clicks the slider's track beside the thumb, at its "left" or "right" end."""
        if self.slider is None:
            return self._click_track_beside_drawn_thumb(side)
        position = self.slider_position(None)
        assert position != (1 if side == "left" else 8), f"the thumb is at the {side} end"
        extents = self.slider.queryComponent().getExtents(assistive.pyatspi.DESKTOP_COORDS)
        x = extents.x + 2 if side == "left" else extents.x + extents.width - 3
        self.server.click(x, extents.y + extents.height // 3)

    def _click_track_beside_drawn_thumb(self, side):
        shot = self.client()
        position = slider_position(shot)
        ticks = slider_ticks(shot)
        # Well clear of the thumb: at least half the way to the next tick.
        thumb_half = max(thumb_width(shot) / 2 + 3, (ticks[-1] - ticks[0]) / 14)
        slider_x, slider_y, slider_width, _ = SLIDER
        if side == "right":
            x = round((ticks[position - 1] + thumb_half + slider_x + slider_width - 2) / 2)
            assert x > ticks[position - 1] + thumb_half, "no track right of the thumb"
        else:
            x = round((ticks[position - 1] - thumb_half + slider_x + 2) / 2)
            assert x < ticks[position - 1] - thumb_half, "no track left of the thumb"
        self.click_at(x, groove_y(shot))

    def drag_thumb(self, to_position):
        # Where to take hold of the thumb, and where to let go, is read off
        # the screen: the tick marks stand under its positions.
        shot = self.client()
        ticks = slider_ticks(shot)
        y = groove_y(shot)
        start = ticks[self.slider_position(shot) - 1]
        self.server.drag((self.geometry[0] + round(start), self.geometry[1] + y),
                         (self.geometry[0] + round(ticks[to_position - 1]), self.geometry[1] + y))

    def focus(self):
        """Gives the window the input focus, as a click into it would, and waits until it has it."""
        self.server.run("xdotool", "windowfocus", "--sync", str(self.window))
        wait_for(self.server.focused_window, lambda window: window == self.window, "the input focus")

    def click_field(self):
        x, y, width, height = FIELD
        self.click_at(x + width // 2, y + height // 2)
        wait_for(self.server.focused_window, lambda window: window == self.window, "the input focus")

    def work_slider(self, steps):
        """Does each step (action, argument, position): "focus" the window, a
        "click" on the track ("left" or "right" of the thumb), a "key", or a
        "drag" of the thumb to a position; where position is not None, waits
        until the window shows that picture with the slider at it."""
        for action, argument, position in steps:
            if action == "focus":
                self.focus()
            elif action == "click":
                self.click_track(argument)
            elif action == "key":
                self.server.key(argument)
            elif action == "drag":
                self.drag_thumb(argument)
            else:
                raise ValueError(action)
            if position is not None:
                self.wait_for_state(f"{action} {argument}", picture=position, slider=position)


# --- reading the controls off a screenshot -------------------------------------
# The slider's tick marks tell where to take hold of the thumb; its position
# is read here only for programs that assistive technology cannot reach.

class ScaledCard(Card):
    """A card whose window is drawn at a scale of its own, as where it is
    scaled down to fit its screen: its client area's width tells the scale."""

    def _painted(self):
        self.geometry = self.read_geometry()
        self.scale = self.geometry[2] / CLIENT_SIZE[0]
        x, y, width, height = self.geometry
        if x < 0 or y < 0 or x + width > self.server.size[0] or y + height > self.server.size[1]:
            return False
        return super()._painted()

    def at(self, box, across=0.5):
        """A point of a box of the designed layout, at the window's scale,
        across of its width from its left and half way down."""
        x, y, width, height = box
        return round(self.scale * (x + width * across)), round(self.scale * (y + height / 2))


def _marked(shot, box, background, threshold=24):
    """For each row of box, the columns whose colour stands out from the background."""
    x0, y0, width, height = box
    rows = []
    for y in range(y0, y0 + height):
        row = []
        for x in range(x0, x0 + width):
            pixel = shot.pixel(x, y)
            if max(abs(c - b) for c, b in zip(pixel, background)) > threshold:
                row.append(x)
        rows.append(row)
    return rows


def _runs(columns):
    runs = []
    for x in columns:
        if runs and x == runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return runs


def _tick_row(shot):
    """The row of the slider's tick marks and the runs of columns they cover."""
    background = shot.pixel(1, 300)
    best_y, best = None, []
    for y, row in enumerate(_marked(shot, SLIDER, background), start=SLIDER[1]):
        runs = _runs(row)
        if all(end - start <= 2 for start, end in runs) and len(runs) > len(best):
            best_y, best = y, runs
    return best_y, best


def slider_ticks(shot):
    """The x of the slider's eight tick marks (the thumb centre of each position), or None."""
    _, runs = _tick_row(shot)
    if len(runs) != 8:
        return None
    return [(start + end) / 2 for start, end in runs]


def _thumb_rows(shot):
    background = shot.pixel(1, 300)
    rows = []
    for row in _marked(shot, SLIDER, background):
        if len(row) >= 5 and row[-1] - row[0] <= 40 and len(_runs(row)) <= 3:
            rows.append((row[0], row[-1]))
    return rows


def thumb_width(shot):
    return max(end - start + 1 for start, end in _thumb_rows(shot))


def groove_y(shot):
    """A row of the slider's groove: the row across the slider with the most marked pixels."""
    background = shot.pixel(1, 300)
    rows = _marked(shot, SLIDER, background)
    return SLIDER[1] + max(range(len(rows)), key=lambda y: len(rows[y]))


def slider_position(shot):
    """The position the slider's thumb shows, 1 to 8, read from where it stands among the ticks."""
    ticks = slider_ticks(shot)
    rows = _thumb_rows(shot)
    if not ticks or not rows:
        return None
    centre = sum(start + end for start, end in rows) / (2 * len(rows))
    nearest = min(range(8), key=lambda n: abs(ticks[n] - centre))
    pitch = (ticks[-1] - ticks[0]) / 7
    return nearest + 1 if abs(ticks[nearest] - centre) <= pitch / 4 else None


def stars(shot):
    """How many password characters ("*") the password field echoes."""
    x, y, width, height = FIELD
    dark = set()
    for row in range(y + 3, y + height - 3):
        for column in range(x + 3, x + width - 3):
            if min(shot.pixel(column, row)) < 128:
                dark.add(column)
    # The text cursor is a single column; every star is wider.
    return sum(1 for start, end in _runs(sorted(dark)) if end - start >= 2)


# --- test cases ------------------------------------------------------------------

class CardTestCase(unittest.TestCase):
    """A test case with its own X server, started once for all its tests."""

    screen = (1280, 1024)

    @classmethod
    def setUpClass(cls):
        require_tools()
        cls.server = XServer(*cls.screen).start()
        cls.pictures = Pictures(cls.server.workdir)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def start(self, program, **options):
        card = Card(self.server, program, self.pictures, **options)
        self.addCleanup(card.stop)
        self.cards.append(card)
        return card

    def setUp(self):
        self.cards = []

    def run(self, result=None):
        # A failing test leaves a screenshot of each of its windows, and what
        # the program printed, in FESTCARD_E2E_ARTIFACTS.
        result = result if result is not None else self.defaultTestResult()
        before = len(result.failures) + len(result.errors)
        outcome = super().run(result)
        artifacts = os.environ.get("FESTCARD_E2E_ARTIFACTS")
        if artifacts and len(result.failures) + len(result.errors) > before:
            os.makedirs(artifacts, exist_ok=True)
            for index, card in enumerate(getattr(self, "cards", [])):
                stem = os.path.join(artifacts, f"{self.id()}-{index}")
                if card.last_shot is not None:
                    card.last_shot.save(stem + ".png")
                shutil.copy(card.log_path, stem + ".log")
        return outcome



def near_misses(word, typed=False):
    """Texts close to the unlock word that must not unlock. Typed key by key,
    a text that begins with the word passes through it on the way, so the
    typed ones leave those out."""
    misses = [word[:-1], " " + word, word[1:]]
    if not typed:
        misses += [word + " ", word + word]
    if word.lower() != word:
        misses.append(word.lower())
    if word.upper() != word:
        misses.append(word.upper())
    return misses


def add_table(test_case, rows, make_test):
    """Adds one test method to test_case for each (name, ...) row."""
    for row in rows:
        name = "test_" + re.sub(r"\W+", "_", row[0]).strip("_")
        assert not hasattr(test_case, name), f"two rows named {row[0]!r}"
        setattr(test_case, name, make_test(*row[1:]))
