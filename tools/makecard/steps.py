"""The build's child processes: each in a session of its own, its output
into the run's log, ninja's status lines read from it as it goes."""

import os
import re
import select
import signal
import subprocess
import time

# Ninja's status line, as NINJA_STATUS below makes it: edges finished and in all.
STATUS = re.compile(rb"\[(\d+)/(\d+)\] ")
NINJA_STATUS = "[%f/%t] "
# How often a step that prints nothing is shown again (its time goes on).
TICK = 0.5
# How long the processes of a stopped step get to end before they are killed.
GRACE = 10


def fraction(line):
    """(done, total) of a status line, or None for any other line."""
    status = STATUS.match(line)
    if not status:
        return None
    done, total = int(status[1]), int(status[2])
    return (done, total) if 0 < total and done <= total else None


class Log:
    """All the build prints, in one file of the card's folder."""

    def __init__(self, path):
        self.path = path
        self.file = open(path, "ab", buffering=0)

    def note(self, text):
        self.file.write(f"\n== {text}\n".encode())

    def write(self, data):
        self.file.write(data)


def last_lines(path, count):
    with open(path, "rb") as file:
        return file.read().decode(errors="replace").splitlines()[-count:]


def shown(command):
    return " ".join(str(part) for part in command)


def run(command, log, progress, environment=None):
    """Runs command in a session of its own, so that an interrupt stops all
    of it before its staging folder goes; its output goes into log, and each
    status line to progress. Its exit status."""
    log.note(shown(command))
    process = subprocess.Popen([str(part) for part in command], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, start_new_session=True,
                               env=dict(os.environ, **(environment or {}), NINJA_STATUS=NINJA_STATUS))
    try:
        pending = b""
        while True:
            ready, _, _ = select.select([process.stdout], [], [], TICK)
            if not ready:
                progress.tick()
                continue
            chunk = os.read(process.stdout.fileno(), 65536)
            if not chunk:
                break
            log.write(chunk)
            *lines, pending = (pending + chunk).split(b"\n")
            for line in lines:
                if (status := fraction(line)) is not None:
                    progress.status(*status)
            progress.tick()
        return process.wait()
    finally:
        process.stdout.close()
        if process.returncode is None:
            stop(process)


def stop(process):
    """Ends every process of the step, and waits until none is left.

    The step runs in a session of its own, and all it starts stays in that
    session; but not in its process group: ninja runs each job in a group of
    its own and waits only for the job's first process, so a compiler can
    outlive ninja and write into the staging folder after it is gone."""
    session = process.pid
    for ending in (signal.SIGTERM, signal.SIGKILL):
        for pid in members(session):
            try:
                os.kill(pid, ending)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + GRACE
        while time.monotonic() < deadline:
            if process.poll() is not None and not members(session):
                return
            time.sleep(0.05)


def members(session):
    """The processes of session that still run (a zombie writes nothing)."""
    found = []
    for entry in os.scandir("/proc"):
        if not entry.name.isdigit():
            continue
        try:
            with open(f"/proc/{entry.name}/stat", "rb") as stat:
                # pid (comm) state ppid pgrp session ...; comm may hold spaces.
                fields = stat.read().rpartition(b")")[2].split()
        except OSError:
            continue  # ended meanwhile
        if int(fields[3]) == session and fields[0] != b"Z":
            found.append(int(entry.name))
    return found
