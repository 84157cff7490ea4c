#!/usr/bin/python3
"""tools/make_card.sh at a terminal, given no word: it asks for the word
twice without showing it, as passwd does; two different answers stop it
before anything is made; an empty answer keeps the card's own word; with no
terminal it asks nothing.

Usage: test_prompt.py SOURCE-DIR

Each run is given a broken last photo, so that it stops at the photos once
past the prompt, which shows the prompt took the word.
"""

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from pathlib import Path

import make_test_photos

MAKE_CARD = Path(sys.argv[1]) / "tools" / "make_card.sh"
del sys.argv[1:2]
WORD = "Сніг іде!"
BROKEN = "08-small.jpg"


class Terminal:
    """make_card run at a pseudo-terminal: what it shows, and answers typed to it."""

    def __init__(self, arguments, environment=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(str(MAKE_CARD), [str(MAKE_CARD), *arguments], environment or os.environ)
        self.shown = b""

    def echoes(self):
        """Whether what is typed now is shown."""
        return bool(termios.tcgetattr(self.fd)[3] & termios.ECHO)

    def read_until(self, text, timeout=120):
        """Reads what the terminal shows until text appears (or the program ends)."""
        deadline = time.monotonic() + timeout
        while text.encode() not in self.shown:
            ready, _, _ = select.select([self.fd], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                raise AssertionError(f"timed out waiting for {text!r}; shown: {self.shown.decode(errors='replace')!r}")
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:  # the program ended
                chunk = b""
            if not chunk:
                break
            self.shown += chunk
        return self.shown.decode(errors="replace")

    def type(self, text):
        os.write(self.fd, text.encode() + b"\r")

    def end(self):
        """Its exit code, and all it showed."""
        self.read_until("\0never shown\0", timeout=300)
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status), self.shown.decode(errors="replace")


class PromptTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="festcard-prompt-"))
        cls.photos = cls.work / "photos"
        make_test_photos.make(cls.photos)
        broken = cls.photos / BROKEN
        broken.write_bytes(broken.read_bytes()[:200])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def terminal(self, environment=None):
        return Terminal([str(self.photos), "--out", str(Path(tempfile.mkdtemp(dir=self.work)) / "card")], environment)

    def test_the_word_is_asked_twice_without_echo(self):
        # Every printf of the script lingers, as on a busy machine: a prompt
        # printed apart from the read that takes the answer is then seen while
        # echo is still on, and an answer typed at once would be shown.
        lingering = self.work / "lingering-printf.sh"
        lingering.write_text('printf() { builtin printf "$@"; sleep 0.3; }\n')
        terminal = self.terminal(dict(os.environ, BASH_ENV=str(lingering)))
        for prompt in ("Unlock word", "again"):
            terminal.read_until(prompt)
            self.assertFalse(terminal.echoes(), f"echo was on when {prompt!r} showed")
            terminal.type(WORD)
        status, shown = terminal.end()
        self.assertEqual(status, 1, shown)
        self.assertIn(BROKEN, shown, "the run did not go on past the prompt")
        self.assertNotIn(WORD, shown, "the word was shown")

    def test_two_different_answers_stop_it(self):
        terminal = self.terminal()
        terminal.read_until("Unlock word")
        terminal.type(WORD)
        terminal.read_until("again")
        terminal.type(WORD + "x")
        status, shown = terminal.end()
        self.assertEqual(status, 1, shown)
        self.assertIn("the two words typed differ", shown)
        self.assertNotIn(BROKEN, shown, "it went on to the photos")

    def test_an_empty_answer_keeps_the_cards_own_word(self):
        terminal = self.terminal()
        terminal.read_until("Unlock word")
        terminal.type("")
        status, shown = terminal.end()
        self.assertEqual(status, 1, shown)
        self.assertNotIn("again", shown)
        self.assertIn(BROKEN, shown, "the run did not go on past the prompt")

    def test_without_a_terminal_nothing_is_asked(self):
        result = subprocess.run([str(MAKE_CARD), str(self.photos), "--out", str(self.work / "no-terminal")],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertNotIn("Unlock word", result.stderr)
        self.assertIn(BROKEN, result.stderr)

    def test_a_word_on_the_command_line_is_warned_of(self):
        result = subprocess.run([str(MAKE_CARD), str(self.photos), "--word", WORD, "--out", str(self.work / "warned")],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("seen by every user of this machine", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
