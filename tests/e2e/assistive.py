"""The accessibility stack of a Linux desktop, private to one test program.

A session bus of its own (dbus-daemon), the AT-SPI bus and registry on it
(at-spi-bus-launcher), and pyatspi in this process: a card started with
session().env() is seen and driven as a screen reader or an automation tool
sees and drives it, on whichever X server it runs.

pyatspi keeps to the bus it finds when it is first imported, so a test
program has one session, started when first asked for, and imports pyatspi
only once the session is up, told that bus's address outright: it would
otherwise take the first bus published on an X server it was pointed at, or
ask a session bus, and either may be another than the one the test made.
"""

import atexit
import os
import shutil
import subprocess
import tempfile
import time

import isolation
import waiting

LAUNCHER_PLACES = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")

pyatspi = None
GLib = None
_session = None


def require_tools():
    missing = [tool for tool in ("dbus-daemon", "dbus-send", "xclip") if shutil.which(tool) is None]
    if not any(os.access(place, os.X_OK) for place in LAUNCHER_PLACES):
        missing.append("at-spi-bus-launcher")
    try:
        import pyatspi as _  # noqa: F401
    except ImportError:
        missing.append("pyatspi")
    if missing:
        raise RuntimeError("missing " + ", ".join(missing) + ": install Debian's dbus-x11, at-spi2-core, xclip "
                           "and python3-pyatspi (tools/build.sh test does)")


def session():
    """The test program's accessibility session, started on first use."""
    global _session
    if _session is None:
        require_tools()
        _session = Session().start()
    return _session


class Session:
    """A session bus with the AT-SPI bus on it."""

    def __init__(self):
        self.bus = None
        self.launcher = None
        self.address = None

    def start(self):
        global pyatspi, GLib
        # The AT-SPI bus's socket goes in the runtime folder, one of its own:
        # other test programs run their own sessions at the same time. The
        # session bus has it too, for the AT-SPI bus it may start on demand.
        self.workdir = tempfile.mkdtemp(prefix="festcard-atspi-")
        self.runtime = os.path.join(self.workdir, "runtime")
        os.mkdir(self.runtime, 0o700)
        # A bus of its own, tied to no X server: the programs of every
        # server of the test share it.
        env = isolation.environment(self.workdir, leave_out=("DISPLAY", "XDG_RUNTIME_DIR"))
        env.update(XDG_RUNTIME_DIR=self.runtime, GSETTINGS_BACKEND="memory")
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                    env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True, preexec_fn=waiting.die_with_parent)
        self.address = self.bus.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon gave no bus address")
        # What pyatspi will use.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        os.environ.pop("DISPLAY", None)
        launcher = next(place for place in LAUNCHER_PLACES if os.access(place, os.X_OK))
        self.launcher = subprocess.Popen([launcher, "--launch-immediately"],
                                         env=dict(env, DBUS_SESSION_BUS_ADDRESS=self.address),
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, preexec_fn=waiting.die_with_parent)
        atexit.register(self.stop)
        self.atspi_address = waiting.wait_for(self._bus_address, lambda address: self.runtime in address,
                                              f"the AT-SPI bus on {self.address}", interval=0.2)
        os.environ["AT_SPI_BUS_ADDRESS"] = self.atspi_address
        import pyatspi as atspi
        from gi.repository import GLib as glib
        pyatspi, GLib = atspi, glib
        return self

    def _bus_address(self):
        result = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"], capture_output=True, text=True, timeout=60)
        return result.stdout.strip() if result.returncode == 0 else ""

    def stop(self):
        if self.launcher:
            waiting.stop(self.launcher)
            self.launcher = None
        if self.bus:
            waiting.stop(self.bus)
            self.bus = None
            shutil.rmtree(self.workdir, ignore_errors=True)

    def env(self):
        """What a program needs to be seen on this session's bus."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def frame(self, pid, what):
        """The window of the program with that process id, as assistive technology sees it."""
        def probe():
            for application in pyatspi.Registry.getDesktop(0):
                try:
                    if application and application.get_process_id() == pid and application.childCount:
                        return application[0]
                except GLib.GError:
                    continue
            return None
        return waiting.wait_for(probe, lambda frame: frame is not None, f"{what} on the accessibility bus")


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
