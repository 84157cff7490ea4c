"""Outputs that replace a tool's earlier ones only once all of them are made.

Each new file is written beside the one it replaces, under a hidden name in
the same folder, so that renaming it over the old one is a single step; at
the end all of them are renamed together. Until then the earlier files stay
as they were, whatever stops the tool: on a failure, Ctrl-C or SIGTERM what
it wrote is taken away again.
"""

import contextlib
import os
import signal
import sys

SIGNALS = {signal.SIGINT, signal.SIGTERM}


class Staging:
    def __init__(self):
        self._pending = []

    def beside(self, target):
        """Where the next version of target is to be written."""
        target.parent.mkdir(parents=True, exist_ok=True)
        temporary = target.with_name(f".{target.stem}.new-{os.getpid()}{target.suffix}")
        self._pending.append((temporary, target))
        return temporary

    def write(self, target, data):
        self.beside(target).write_bytes(data)

    def replace_all(self):
        # Interrupted half way, some outputs would be new and some old.
        signal.pthread_sigmask(signal.SIG_BLOCK, SIGNALS)
        try:
            for temporary, target in self._pending:
                os.replace(temporary, target)
            self._pending = []
        finally:
            signal.pthread_sigmask(signal.SIG_UNBLOCK, SIGNALS)

    def discard(self):
        for temporary, _ in self._pending:
            temporary.unlink(missing_ok=True)
        self._pending = []


@contextlib.contextmanager
def staging():
    """A Staging whose files not yet put in place are taken away at the end."""
    # SIGTERM ends Python without unwinding; as an exception it runs the cleanup.
    previous = signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    files = Staging()
    try:
        yield files
    finally:
        files.discard()
        signal.signal(signal.SIGTERM, previous)
