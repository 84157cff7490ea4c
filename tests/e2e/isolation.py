"""The environment of what a test starts: nothing in it reaches the session
of whoever runs the tests.

A program that finds no session bus address may launch a bus of its own on
demand (dbus-launch, where Debian's dbus-x11 is installed). That bus outlives
the test, its home gets a ~/.dbus folder, and the accessibility bus started on
it publishes itself on the test's X server, where the card and a screen
reader then meet on a bus that the test's own AT-SPI client never sees. So
the address given is one of no known transport: connecting fails at once,
and nothing is launched. A test that wants a bus passes its own
(assistive.py)."""

import os

NO_BUS = "disabled:"


def environment(workdir, leave_out=()):
    """os.environ without the caller's session bus, accessibility bus and
    home, nor the variables whose names start with one of leave_out; its
    home is a folder in workdir."""
    home = os.path.join(workdir, "home")
    os.makedirs(home, exist_ok=True)
    env = {key: value for key, value in os.environ.items()
           if key not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "HOME") and not key.startswith(leave_out)}
    env.update(HOME=home, DBUS_SESSION_BUS_ADDRESS=NO_BUS)
    return env
