"""The cards under real window managers and on screens of every size.

Builds on xcard: the same private Xvfb, with a window manager started on it
(openbox or icewm, as Debian ships them, each with its own empty home so that
no one's settings count), and a card whose window the window manager frames
and may move, so that its place is read again before every look.

What the window manager makes of the window is read off the X server: the
frame from _NET_FRAME_EXTENTS, the work area (the screen less the panels)
from _NET_WORKAREA, what the window offers from _MOTIF_WM_HINTS and
_NET_WM_ALLOWED_ACTIONS, its state from _NET_WM_STATE. Requests go as any
program or pager sends them: xdotool for sizes and places, wmctrl for states.
"""

import ctypes
import os
import re
import shutil
import subprocess

import xcard
from xcard import wait_for

# The Motif hint bits the tests look at.
MOTIF_FUNCTION_RESIZE = 1 << 1
MOTIF_FUNCTION_MAXIMIZE = 1 << 4
MOTIF_DECORATION_RESIZE_HANDLES = 1 << 2
MOTIF_DECORATION_MAXIMIZE = 1 << 6

UNLOCK_WORD = os.environ.get("FESTCARD_UNLOCK_WORD", "")
ICONS_DIR = os.environ.get("FESTCARD_ICONS", "")


def require_tools(*tools):
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        raise RuntimeError("missing " + ", ".join(missing) + " (tools/build.sh test installs them)")


# --- reading window properties ---------------------------------------------------

def cardinals(server, window, name):
    """The numbers of a CARDINAL (or Motif) property of window (or of the root for None), [] when unset."""
    where = ["-root"] if window is None else ["-id", str(window)]
    text = server.run("xprop", *where, "-notype", "-f", name, "32c", name)
    # "NAME = 1, 2" for numbers, "NAME: window id # 0x..." for a window, "NAME:  not found." when unset.
    values = re.search(r"[=#](.*)", text, re.S)
    return [int(value, 0) for value in re.findall(r"0x[0-9a-fA-F]+|\d+", values.group(1))] if values else []


def atoms(server, window, name):
    text = server.run("xprop", "-id", str(window), name)
    return set(re.findall(r"_[A-Z0-9_]+", text.partition("=")[2]))


# --- window managers ---------------------------------------------------------------

class WindowManager:
    """A window manager running on an XServer until stopped."""

    COMMANDS = {
        "openbox": ["openbox"],
        "icewm": ["icewm"],
        "metacity": ["metacity", "--sm-disable"],
    }

    def __init__(self, server, name, home=None, extra_env=None):
        """Starts it with an empty home of its own, or the one given, and
        with extra_env added to the server's environment."""
        self.server, self.name = server, name
        if home is None:
            home = os.path.join(server.workdir, f"home-{name}")
            os.makedirs(home, exist_ok=True)
        self.log_path = os.path.join(server.workdir, f"{name}.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(self.COMMANDS[name], env=server.env(**(extra_env or {}), HOME=home, GSETTINGS_BACKEND="memory"),
                                            stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=log, preexec_fn=xcard._die_with_parent)
        # Ready once it manages the screen and has said which part panels leave free.
        wait_for(self._ready, bool, f"{name} to manage the screen")

    def _ready(self):
        if self.process.poll() is not None:
            with open(self.log_path, errors="replace") as log:
                raise AssertionError(f"{self.name} ended with {self.process.returncode}: {log.read()}")
        if not cardinals(self.server, None, "_NET_SUPPORTING_WM_CHECK"):
            return False
        area = work_area(self.server)
        # icewm's task bar takes the foot of the screen once it is up.
        return area is not None and (self.name != "icewm" or area[3] < self.server.size[1])

    def stop(self):
        xcard._stop(self.process)


class _Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


class _AtomReply(ctypes.Structure):
    _fields_ = [("response_type", ctypes.c_uint8), ("pad", ctypes.c_uint8), ("sequence", ctypes.c_uint16),
                ("length", ctypes.c_uint32), ("atom", ctypes.c_uint32)]


def claim_a_window_manager(server, supported):
    """Makes the root window say what a window manager says of itself, that
    it runs and supports the atoms named, with none there to answer: the
    root is its own check window. xprop cannot write a WINDOW property, so
    this goes through libxcb; the server keeps the properties once the
    connection is closed (it is not reset)."""
    xcb = ctypes.CDLL("libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    xcb.xcb_intern_atom.restype = _Cookie
    xcb.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16, ctypes.c_char_p]
    xcb.xcb_intern_atom_reply.restype = ctypes.POINTER(_AtomReply)
    xcb.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    xcb.xcb_change_property.restype = _Cookie
    xcb.xcb_change_property.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32,
                                        ctypes.c_uint32, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_void_p]
    xcb.xcb_get_input_focus.restype = _Cookie
    xcb.xcb_get_input_focus.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_input_focus_reply.restype = ctypes.c_void_p
    xcb.xcb_get_input_focus_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
    libc = ctypes.CDLL(None)
    libc.free.argtypes = [ctypes.c_void_p]
    root = int(re.search(r"Window id: (0x[0-9a-f]+)", server.run("xwininfo", "-root")).group(1), 16)
    connection = xcb.xcb_connect(server.display.encode(), None)

    def atom(name):
        reply = xcb.xcb_intern_atom_reply(connection, xcb.xcb_intern_atom(connection, 0, len(name), name.encode()),
                                          None)
        value = reply.contents.atom
        libc.free(reply)
        return value

    def put(name, kind, values):
        data = (ctypes.c_uint32 * len(values))(*values)
        xcb.xcb_change_property(connection, 0, root, atom(name), kind, 32, len(values), data)

    window_type, atom_type = 33, 4  # XCB_ATOM_WINDOW, XCB_ATOM_ATOM
    try:
        put("_NET_SUPPORTING_WM_CHECK", window_type, [root])
        put("_NET_SUPPORTED", atom_type, [atom(name) for name in supported])
        # A round trip: the server has made both changes before the connection goes.
        libc.free(xcb.xcb_get_input_focus_reply(connection, xcb.xcb_get_input_focus(connection), None))
    finally:
        xcb.xcb_disconnect(connection)


def work_area(server):
    """The work area of the first desktop (x, y, width, height), None while no window manager says."""
    values = cardinals(server, None, "_NET_WORKAREA")
    return tuple(values[:4]) if len(values) >= 4 else None


def screen_or_work_area(server):
    return work_area(server) or (0, 0) + server.size


# --- a framed card ----------------------------------------------------------------

class FramedCard(xcard.Card):
    """A card whose window may be framed and moved by a window manager."""

    def client(self):
        # Between being shown and being framed and placed, the window may
        # stand partly off the screen for a moment.
        width, height = self.server.size
        self.geometry = wait_for(self.read_geometry,
                                 lambda g: g[0] >= 0 and g[1] >= 0 and g[0] + g[2] <= width and g[1] + g[3] <= height,
                                 "the window wholly on the screen")
        return super().client()

    def frame_extents(self):
        """(left, right, top, bottom) of the frame round the window; zeros without a window manager."""
        values = cardinals(self.server, self.window, "_NET_FRAME_EXTENTS")
        return tuple(values) if len(values) == 4 else (0, 0, 0, 0)

    def frame_geometry(self):
        """The frame's (x, y, width, height) on the screen, read afresh."""
        x, y, width, height = self.read_geometry()
        left, right, top, bottom = self.frame_extents()
        return (x - left, y - top, width + left + right, height + top + bottom)

    def size(self):
        return self.read_geometry()[2:]

    def motif_hints(self):
        """(functions, decorations) offered by _MOTIF_WM_HINTS, None where a field is not given."""
        values = cardinals(self.server, self.window, "_MOTIF_WM_HINTS")
        if len(values) < 3:
            return None, None
        flags, functions, decorations = values[:3]
        return (functions if flags & 1 else None), (decorations if flags & 2 else None)

    def allowed_actions(self):
        return atoms(self.server, self.window, "_NET_WM_ALLOWED_ACTIONS")

    def states(self):
        return atoms(self.server, self.window, "_NET_WM_STATE")

    # Requests as other programs send them.
    def request_size(self, width, height):
        self.server.run("xdotool", "windowsize", str(self.window), str(width), str(height))

    def request_maximise(self):
        self.server.run("wmctrl", "-i", "-r", str(self.window), "-b", "add,maximized_vert,maximized_horz")

    def settle(self):
        """Returns once the window manager has handled every request sent before.

        Asks it to keep the window above the others, which every EWMH window
        manager grants and reports in _NET_WM_STATE: it handles requests in
        the order they come."""
        self.server.run("wmctrl", "-i", "-r", str(self.window), "-b", "add,above")
        wait_for(self.states, lambda states: "_NET_WM_STATE_ABOVE" in states, "the window manager to keep it above")


def icon_frames(server, window):
    """The icons of _NET_WM_ICON as {(width, height): ARGB values}."""
    text = server.run("xprop", "-len", "100000000", "-id", str(window), "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON")
    values = [int(v) for v in re.findall(r"\d+", text.partition("=")[2])]
    frames = {}
    at = 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        frames[(width, height)] = values[at + 2:at + 2 + width * height]
        at += 2 + width * height
    return frames


def ico_frames(path, workdir):
    """The images of a Windows icon file as {(width, height): ARGB values}, read with ImageMagick."""
    frames = {}
    sizes = subprocess.run(["identify", "-format", "%w %h\n", path], capture_output=True, text=True, check=True,
                           timeout=120).stdout.split("\n")
    for index, line in enumerate(filter(None, sizes)):
        width, height = (int(v) for v in line.split())
        raw = os.path.join(workdir, f"icon-{index}.rgba")
        subprocess.run(["convert", f"{path}[{index}]", "-depth", "8", f"rgba:{raw}"], check=True,
                       capture_output=True, timeout=120)
        with open(raw, "rb") as file:
            data = file.read()
        frames[(width, height)] = [data[i + 3] << 24 | data[i] << 16 | data[i + 1] << 8 | data[i + 2]
                                   for i in range(0, len(data), 4)]
    return frames


def icon_difference(a, b):
    """The largest difference of any channel of any pixel of two ARGB icons,
    counting colour only where the pixel is not wholly transparent."""
    worst = 0
    for p, q in zip(a, b):
        alpha = abs((p >> 24) - (q >> 24))
        colour = 0
        if p >> 24 and q >> 24:
            colour = max(abs((p >> shift & 255) - (q >> shift & 255)) for shift in (0, 8, 16))
        worst = max(worst, alpha, colour)
    return worst


# --- test cases -------------------------------------------------------------------

class DesktopTestCase(xcard.CardTestCase):
    """A test case on its own X server of the given screen size, under the
    given window manager (None: none)."""

    window_manager = None

    @classmethod
    def setUpClass(cls):
        require_tools("wmctrl", "identify", *([cls.window_manager] if cls.window_manager else []))
        if not UNLOCK_WORD:
            raise RuntimeError("FESTCARD_UNLOCK_WORD must hold the locked card's unlock word as built")
        super().setUpClass()
        cls.manager = None
        try:
            if cls.window_manager:
                cls.manager = WindowManager(cls.server, cls.window_manager)
        except BaseException:
            cls.server.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.manager:
            cls.manager.stop()
        super().tearDownClass()

    def start(self, program, **options):
        card = FramedCard(self.server, program, self.pictures, **options)
        self.addCleanup(card.stop)
        self.cards.append(card)
        return card

    def unlock(self, card):
        """Clicks the password field where it really is and types the word."""
        card.click_field()
        card.server.type(UNLOCK_WORD)
        card.wait_for_state("the word typed", picture=0, slider=1, field=len(UNLOCK_WORD))
        card.click_track("right")
        card.wait_for_state("a click right of the thumb after unlocking", picture=3, slider=3)


def add_classes(namespace, base, rows, name):
    """Adds to namespace one subclass of base for each (suffix, attributes) row."""
    for suffix, attributes in rows:
        class_name = name + re.sub(r"\W+", "_", suffix)
        namespace[class_name] = type(class_name, (base,), dict(attributes, __module__=namespace["__name__"]))
