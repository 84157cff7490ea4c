"""The accessibility stack of a Linux desktop, private to one test program.

A session bus of its own (dbus-launch), the AT-SPI bus and registry on it
(at-spi-bus-launcher), and pyatspi in this process: the card is seen and
driven as a screen reader or an automation tool sees and drives it. The card
is started with Qt's accessibility on, on the X server of the test.

pyatspi finds its bus through the environment when it is first imported, so
it is imported only once the session is up.
"""

import os
import shutil
import signal
import subprocess
import time

import xcard

LAUNCHER_PLACES = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")

pyatspi = None
GLib = None


def require_tools():
    missing = [tool for tool in ("dbus-launch", "xclip") if shutil.which(tool) is None]
    if not any(os.access(place, os.X_OK) for place in LAUNCHER_PLACES):
        missing.append("at-spi-bus-launcher")
    try:
        import pyatspi as _  # noqa: F401
    except ImportError:
        missing.append("pyatspi")
    if missing:
        raise RuntimeError("missing " + ", ".join(missing) + ": install Debian's dbus-x11, at-spi2-core and "
                           "python3-pyatspi (tools/build.sh test does)")


class Session:
    """A session bus with the AT-SPI bus on it, for programs on one X server."""

    def __init__(self, server):
        self.server = server
        self.bus_pid = None
        self.launcher = None
        self.address = None

    def start(self):
        global pyatspi, GLib
        out = self.server.run("dbus-launch", "--sh-syntax")
        for line in out.splitlines():
            key, _, value = line.partition("=")
            value = value.rstrip(";").strip("'")
            if key == "DBUS_SESSION_BUS_ADDRESS":
                self.address = value
            elif key == "DBUS_SESSION_BUS_PID":
                self.bus_pid = int(value)
        if not self.address:
            raise RuntimeError("dbus-launch gave no bus: " + out)
        # The environment of this process is what pyatspi will use.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        os.environ["DISPLAY"] = self.server.display
        launcher = next(place for place in LAUNCHER_PLACES if os.access(place, os.X_OK))
        self.launcher = subprocess.Popen([launcher, "--launch-immediately"], env=self.server.env(**self.env()),
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, preexec_fn=xcard._die_with_parent)
        import pyatspi as atspi
        from gi.repository import GLib as glib
        pyatspi, GLib = atspi, glib
        return self

    def stop(self):
        if self.launcher:
            xcard._stop(self.launcher)
        if self.bus_pid:
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

    def env(self):
        """What a program needs to be seen on this session's bus."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def frame(self, card):
        """The card's window as assistive technology sees it."""
        def probe():
            for application in pyatspi.Registry.getDesktop(0):
                try:
                    if application and application.get_process_id() == card.process.pid and application.childCount:
                        return application[0]
                except GLib.GError:
                    continue
            return None
        return xcard.wait_for(probe, lambda frame: frame is not None, f"{card.program} on the accessibility bus")


def pump(seconds=0.0):
    """Lets this process take the events that have arrived (and, for a while, those that come)."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= deadline:
            return
        time.sleep(0.01)


def child(frame, role, name=None):
    """The one child of the window with that role (and name)."""
    found = [c for c in frame if c.getRole() == role and (name is None or c.name == name)]
    if len(found) != 1:
        raise AssertionError(f"{len(found)} children of role {role} named {name!r}")
    return found[0]


def has_state(accessible, state):
    return accessible.getState().contains(state)


def action(accessible, name):
    """Runs the action of that name; False where the object offers none such."""
    actions = accessible.queryAction()
    for index in range(actions.nActions):
        if actions.getName(index) == name:
            return actions.doAction(index)
    return False


def centre(accessible):
    extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


class Listener:
    """Every object event the bus brings, as (type, source role, detail1, detail2, data)."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(self._on_event, "object")

    def _on_event(self, event):
        try:
            role = event.source.getRole()
        except GLib.GError:
            role = None
        self.events.append((event.type, role, event.detail1, event.detail2, event.any_data))

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._on_event, "object")

    def take(self):
        pump()
        events, self.events = self.events, []
        return events
