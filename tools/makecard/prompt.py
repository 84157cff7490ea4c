"""The word asked for at the terminal, as passwd asks: twice, without echo."""

import os
import termios

from refusals import Refusal

TERMINAL = 0


def line_typed():
    """One line read from the terminal, without its line break."""
    typed = b""
    while not typed.endswith(b"\n"):
        chunk = os.read(TERMINAL, 4096)
        if not chunk:
            raise Refusal("no word typed (the input ended); nothing was made")
        typed += chunk
    return typed[:-1]


def ask_twice(first, again):
    """The word typed, None for an empty answer (the card's own), False when the two answers differ.

    Echo goes off before a prompt is shown and stays off across both, so
    that nothing typed ahead of a prompt is shown; what was typed before the
    first prompt, and shown, is dropped rather than taken for the word."""
    before = termios.tcgetattr(TERMINAL)
    quiet = termios.tcgetattr(TERMINAL)
    quiet[3] &= ~termios.ECHO
    termios.tcsetattr(TERMINAL, termios.TCSAFLUSH, quiet)
    try:
        os.write(2, first.encode())
        word = line_typed()
        os.write(2, b"\n")
        if not word:
            return None
        os.write(2, again.encode())
        repeated = line_typed()
        os.write(2, b"\n")
        return word if repeated == word else False
    except BaseException:
        os.write(2, b"\n")  # what follows (stopped, say) begins a line of its own
        raise
    finally:
        termios.tcsetattr(TERMINAL, termios.TCSADRAIN, before)
