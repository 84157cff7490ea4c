"""What the sender sees of the steps: at a terminal, a line per step with a
bar that moves as the step goes, drawn again in place; elsewhere one plain
line per step."""

import os
import shutil
import time

from refusals import NAME

NAME_WIDTH = 28
SMALLEST_BAR = 10
SHORTEST_NAME = 8
# "configuring", or a count up to 9999/9999.
COUNT_WIDTH = 11


def bar(done, total, width):
    """done of total as a bar of width characters, brackets included."""
    inside = max(0, width - 2)
    filled = inside * done // total if total else 0
    return "[" + "#" * filled + "-" * (inside - filled) + "]"


def put(stream, text):
    """Writes text; a terminal that went away (a hang-up) or a closed pipe stops no step."""
    try:
        stream.write(text)
        stream.flush()
    except OSError:
        pass


def columns(stream):
    """The terminal's width now (read at each drawing, so a resized window is followed)."""
    try:
        width = os.get_terminal_size(stream.fileno()).columns
    except OSError:
        width = 0
    # A terminal that tells no size (0) is taken as the usual one.
    return width or shutil.get_terminal_size().columns


class TerminalSteps:
    """Each step as one line drawn again in place with \\r: its name, a bar, how far and how long."""

    def __init__(self, stream):
        self.stream = stream
        self.name = None

    def begin(self, name, doing=""):
        self.name, self.doing = name, doing
        self.done, self.total = 0, 0
        self.started = time.monotonic()
        self.draw()

    def phase(self, doing):
        """What the step does while it has no count yet (configuring, say)."""
        self.doing, self.done, self.total = doing, 0, 0
        self.draw()

    def status(self, done, total):
        self.done, self.total, self.doing = done, total, ""
        self.draw()

    def tick(self):
        self.draw()

    def line(self, width, ending=None):
        seconds = f"{time.monotonic() - self.started:.0f} s"
        count = ending or self.doing or f"{self.done}/{self.total}"
        # Of one width whatever the count, so that the bar keeps its length.
        tail = f" {count:>{COUNT_WIDTH}} {seconds:>5}"
        # On a narrow terminal the name gives way to the bar, down to a few letters.
        name_room = min(NAME_WIDTH, width - len(tail) - SMALLEST_BAR - 3)
        if name_room < SHORTEST_NAME:
            return (f"  {self.name}"[:max(0, width - len(tail))] + tail)[-width:]
        head = f"  {self.name[:name_room]:<{name_room}} "
        filled = (1, 1) if ending == "done" else (self.done, self.total)
        return head + bar(*filled, width - len(head) - len(tail)) + tail

    def draw(self, ending=None):
        width = columns(self.stream) - 1
        put(self.stream, "\r" + self.line(width, ending)[:width].ljust(width) + ("\n" if ending else ""))

    def end(self, outcome):
        """outcome: done, failed or stopped."""
        self.draw(outcome)
        self.name = None

    def skipped(self, name, why):
        put(self.stream, f"  {name:<{NAME_WIDTH}} not made: {why}\n")


class PlainSteps:
    """One line per step: its name as it begins, and how it ended."""

    def __init__(self, stream):
        self.stream = stream

    def begin(self, name, doing=""):
        self.started = time.monotonic()
        put(self.stream, f"{NAME}: {name} … ")

    def phase(self, doing):
        pass

    def status(self, done, total):
        pass

    def tick(self):
        pass

    def end(self, outcome):
        took = f" ({time.monotonic() - self.started:.0f} s)" if outcome == "done" else ""
        put(self.stream, f"{outcome}{took}\n")

    def skipped(self, name, why):
        put(self.stream, f"{NAME}: {name}: not made: {why}\n")


def steps_for(stream):
    return TerminalSteps(stream) if stream.isatty() else PlainSteps(stream)
