"""Waiting for conditions, and the processes a test starts."""

import ctypes
import signal
import subprocess
import time

# How long any condition may take to come true. Generous: the tests run in
# parallel with the rest of the suite, and every keystroke into the password
# field costs the program an Argon2id hash.
DEADLINE = 30.0


def wait_for(probe, accept, what, timeout=DEADLINE, interval=0.05):
    """Calls probe() until accept(result) holds and returns that result.

    On time-out, fails naming what was awaited and what was seen last."""
    deadline = time.monotonic() + timeout
    while True:
        seen = probe()
        if accept(seen):
            return seen
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}; last seen: {seen!r}")
        time.sleep(interval)


def die_with_parent():
    """For preexec_fn: what a test starts goes when the test process goes, however it ends."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def stop(process, grace=5.0):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
