"""The card's folder, DIR: make_card's alone, one run at a time.

Each card is built whole in a staging folder DIR/builds/NAME, beside the
card before it, and DIR/card turns to it in one step; a failure or an
interrupt leaves the card before it as it was (undo)."""

import fcntl
import os
import shutil
import signal
import tempfile
from pathlib import Path

from refusals import COMMAND, Refusal

MARKER = ".festcard-card"
MAKING = ".making"
LOG = "make_card.log"
SALT = "unlockword.salt"
STOPS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def ours(folder):
    marker = folder / MARKER
    return marker.is_file() and not marker.is_symlink()


def foreign(folder):
    """Whether folder may hold what is not make_card's."""
    return not ours(folder) and any(os.scandir(folder))


def not_ours_refusal(out):
    return Refusal(f"--out {out}: holds files {COMMAND} did not make; name a new or empty folder")


def make_folder(path):
    """Makes the folder path with mode 755; whether it was made (False: it was there)."""
    try:
        os.mkdir(path)
    except FileExistsError:
        return False
    os.chmod(path, 0o755)
    return True


class CardFolder:
    """DIR held by this run: the lock taken, the folder marked, a staging folder made."""

    def __init__(self, out):
        self.out = out
        self.created = self.marked = self.made_builds = self.finished = self.undone = False
        self.lock = None
        self.staging = None

    @property
    def log(self):
        """Where this run's output goes: in its staging folder, until it is kept."""
        return self.staging / LOG

    def take(self):
        """Makes and locks DIR, marks it as make_card's and makes the staging folder."""
        out = self.out
        try:
            out.parent.mkdir(parents=True, exist_ok=True)
            self.created = make_folder(out)
            self.lock = os.open(out, os.O_RDONLY | os.O_DIRECTORY)
        except OSError as error:
            raise Refusal(f"--out {out}: {error.strerror}") from None
        try:
            fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            os.close(self.lock)
            self.lock = None
            try:
                holder = f" (process {(out / MAKING).read_text().strip()})"
            except OSError:
                holder = ""
            raise Refusal(f"--out {out}: another run of {COMMAND}{holder} is making a card there; "
                          "wait for it to end") from None
        # Looked at again now that no other run can be writing.
        if not self.created and foreign(out):
            raise not_ours_refusal(out)
        if not ours(out):
            self.marked = True
            (out / MARKER).write_text(f"A card made by {COMMAND}, which may replace all this folder holds.\n")
            os.chmod(out / MARKER, 0o644)
        (out / MAKING).write_text(f"{os.getpid()}\n")
        self.made_builds = make_folder(out / "builds")
        self.staging = Path(tempfile.mkdtemp(prefix="", dir=out / "builds"))
        return self.staging

    def switch(self, parts):
        """All made: DIR/card turns to the new card in one step (a rename), and the card before it goes.

        parts are what DIR shows of the card, each a link through DIR/card."""
        out, name = self.out, f"builds/{self.staging.name}"
        # Nothing stops it half way: the switch is done whole or not begun.
        signal.pthread_sigmask(signal.SIG_BLOCK, STOPS)
        try:
            earlier = os.readlink(out / "card") if (out / "card").is_symlink() else None
            for part in parts:
                if not (out / part).is_symlink():
                    os.symlink(f"card/{part}", out / part)
            salt = self.staging / SALT
            if salt.is_file():
                shutil.copyfile(salt, out / f".{SALT}.new")
                os.replace(out / f".{SALT}.new", out / SALT)
            self.keep_log()
            replace_link(out / ".card.new", name)
            os.replace(out / ".card.new", out / "card")
            self.finished = True
            if earlier and earlier.startswith("builds/") and earlier != name:
                shutil.rmtree(out / earlier, ignore_errors=True)
            (out / MAKING).unlink(missing_ok=True)
        finally:
            signal.pthread_sigmask(signal.SIG_UNBLOCK, STOPS)

    def keep_log(self):
        """DIR/make_card.log becomes this run's output, in one step."""
        if self.staging and self.log.is_file():
            os.replace(self.log, self.out / LOG)

    def undo(self, keep_log=False):
        """Removes all this run made (and, where keep_log, keeps its output as DIR/make_card.log)."""
        for stop in STOPS:
            signal.signal(stop, signal.SIG_IGN)
        if self.lock is None or self.finished or self.undone:
            return
        self.undone = True
        out = self.out
        if keep_log:
            self.keep_log()
        if self.staging:
            shutil.rmtree(self.staging, ignore_errors=True)
        for name in (".card.new", f".{SALT}.new", MAKING):
            (out / name).unlink(missing_ok=True)
        kept = keep_log and (out / LOG).is_file()
        if self.marked and not kept:
            (out / MARKER).unlink(missing_ok=True)
        for folder, made in ((out / "builds", self.made_builds), (out, self.created and not kept)):
            if made:
                try:
                    folder.rmdir()
                except OSError:
                    pass  # it holds what this run did not make


def replace_link(path, target):
    """path, a symbolic link to target, made afresh."""
    path.unlink(missing_ok=True)
    os.symlink(target, path)
