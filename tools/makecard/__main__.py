"""make_card: a card of one's own, from eight photos, an unlock word and a
caption, built into festcard-open and festcard-locked for Linux, and for
Windows and as portable Linux programs where those builds are set up.

    tools/make_card.sh PHOTOS [--word WORD | --word-file FILE] [--caption CAPTION] [--out DIR]

docs/own-card.md tells what each setting does, what is refused and what
DIR holds."""

import os
import signal
import sys

import build
import command_line
import ending
import progress
import steps
from card_folder import LOG, SALT, STOPS, CardFolder
from refusals import NAME, Refusal, Usage

# The lines of the log shown when a step fails.
LAST_LINES = 20


class Stopped(BaseException):
    """A signal stopped the run; the exit status it gives (130 for SIGINT, as a shell reports it)."""

    def __init__(self, number):
        super().__init__(number)
        self.status = 128 + number


def stopped(number, frame):
    # From here on nothing stops the undoing of what the run made.
    for stop in STOPS:
        signal.signal(stop, signal.SIG_IGN)
    raise Stopped(number)


def say(text):
    progress.put(sys.stderr, text + "\n")


def make(request):
    """Makes the card in request.out; the exit status."""
    card = CardFolder(request.out)
    try:
        staging = card.take()
        shown = progress.steps_for(sys.stderr)
        log = steps.Log(card.log)
        try:
            parts = build.make(request, staging, request.out / SALT, shown, log)
        except build.Failed as failed:
            card.undo(keep_log=True)
            kept = request.out / LOG
            before = "the card before is as it was" if (request.out / "card").is_symlink() else "no card was made"
            say(f"{NAME}: {failed} failed; {before}. The full output is in {kept}, which ends:")
            for line in steps.last_lines(kept, LAST_LINES):
                say(f"    {line}")
            return 1
        card.switch(parts)
    finally:
        card.undo()
    sys.stderr.flush()
    print("\n".join(ending.listing(request.out, parts, request.out / LOG)), flush=True)
    return 0


def main():
    os.umask(0o077)
    for stop in STOPS:
        signal.signal(stop, stopped)
    try:
        return make(command_line.read(sys.argv[1:], say))
    except Usage:
        say(command_line.USAGE)
        return 2
    except Refusal as refusal:
        say(f"{NAME}: {refusal}")
        return 1
    except Stopped as stop:
        say(f"{NAME}: stopped ({signal.Signals(stop.args[0]).name}); nothing of this run is left")
        return stop.status


if __name__ == "__main__":
    sys.exit(main())
