#!/usr/bin/env python3
"""The cards with a real screen reader: Orca, headless, with its speech going
to a file (screenreader.py), driven with the keys a blind user presses.

Each program gets one Orca of its own and a table of steps: keys, then what
Orca must have said. What it says is read from its speech file, waiting for
the words awaited, never for a fixed time. Where nothing may be said, a
sentinel (Orca reading the window's title) tells when Orca has dealt with
the keys before it."""

import os
import shutil
import unittest

from orca import chnames

import assistive
import desktops
import screenreader
import xcard

WORD = os.environ.get("FESTCARD_UNLOCK_WORD", "")
# What the locked card says, in its own language, once it opens.
UNLOCKED = "Листівку відкрито"
# How Orca speaks each character a password field echoes.
ECHO = "star"
READ_TITLE = "Insert+KP_Enter"


class ScreenReaderTestCase(xcard.CardTestCase):
    @classmethod
    def setUpClass(cls):
        if not WORD:
            raise RuntimeError("FESTCARD_UNLOCK_WORD must give the word the locked card was built with")
        screenreader.require_tools()
        super().setUpClass()

    def start_card(self, program):
        self.reader = screenreader.ScreenReader(self.server, program).start()
        self.addCleanup(self.reader.stop)
        self.reader.mark()
        card = desktops.FramedCard(self.server, program, self.pictures)
        self.addCleanup(card.stop)
        self.cards.append(card)
        self.card = card
        panes = [c for c in card.frame if c.getRole() == assistive.pyatspi.ROLE_IMAGE]
        # (name, description) of each pane, as the card gives them to every client.
        self.panes = [(pane.name, pane.description) for pane in panes]
        self.assertEqual(len(self.panes), 8)
        self.reader.wait_for_speech(lambda said: any(xcard.CAPTION in line for line in said),
                                    f"Orca to announce the window of {program}")
        return card

    def run(self, result=None):
        # A failing test leaves what Orca said, and its debug log, beside the screenshots.
        result = result if result is not None else self.defaultTestResult()
        before = len(result.failures) + len(result.errors)
        outcome = super().run(result)
        artifacts = os.environ.get("FESTCARD_E2E_ARTIFACTS")
        reader = getattr(self, "reader", None)
        if artifacts and reader and len(result.failures) + len(result.errors) > before:
            os.makedirs(artifacts, exist_ok=True)
            for path in (reader.speech_path, reader.log_path):
                shutil.copy(path, os.path.join(artifacts, f"{self.id()}-{os.path.basename(path)}"))
        return outcome

    # --- what Orca says ------------------------------------------------------------

    def press(self, *keys):
        self.reader.mark()
        self.card.server.key(*keys)

    def await_speech(self, accept, what):
        try:
            return self.reader.wait_for_speech(accept, what)
        except AssertionError as error:
            raise AssertionError(f"{error}\n(Orca's debug log is kept with the test's artifacts)") from None

    def names_picture(self, number, described=True):
        """A check: the picture on show, and no other, is named (and described)."""
        name, description = self.panes[number - 1]

        def accept(said):
            text = " ".join(said)
            return name in text and (not described or " ".join(description.split()) in " ".join(text.split()))

        def check(said):
            text = " ".join(said)
            others = [n for n, _ in self.panes if n != name and n in text]
            self.assertEqual(others, [], f"{said} names another picture")
        return (accept, check, f"{name}" + (" and its description" if described else ""))

    def run_steps(self, steps):
        for what, keys, (accept, check, expected) in steps:
            with self.subTest(what):
                self.press(*keys)
                said = self.await_speech(accept, f"{what}: Orca to say {expected}")
                check(said)

    def flat_review(self, number, described=False):
        """A step: flat review reaches the line of the picture area above the slider's, and leaves."""
        return [
            ("flat review, on the slider's line", [screenreader.REVIEW_CURRENT_LINE], self.says_anything()),
            ("flat review, the line above", [screenreader.REVIEW_PREVIOUS_LINE], self.names_picture(number, described)),
            ("flat review left", [screenreader.TOGGLE_FLAT_REVIEW], self.says_anything()),
        ]

    @staticmethod
    def says_anything():
        return (bool, lambda said: None, "something")

    def quiet_step(self, act, mark=True):
        """Does act(), then has Orca read the title; returns all said before it
        (since the mark, set first unless told otherwise)."""
        if mark:
            self.reader.mark()
        act()
        self.card.server.key(READ_TITLE)
        said = self.await_speech(lambda said: said and said[-1].strip() == xcard.CAPTION,
                                 "Orca to read the title after the keys")
        return said[:-1]


class OpenCardTest(ScreenReaderTestCase):
    def test_each_picture_is_named_as_it_comes_on_show(self):
        self.start_card("festcard-open")
        # At start the slider reads 1 and picture 8, the top one, is on show.
        steps = [
            ("where am I, at start", [screenreader.WHERE_AM_I], self.names_picture(8)),
            ("say all, at start", [screenreader.SAY_ALL], self.names_picture(8)),
        ]
        steps += self.flat_review(8)
        steps += [
            ("Right", ["Right"], self.names_picture(2)),
            ("Right again", ["Right"], self.names_picture(3)),
            ("where am I, after moves", [screenreader.WHERE_AM_I], self.names_picture(3)),
        ]
        steps += self.flat_review(3)
        steps += [
            ("Page Up", ["Page_Up"], self.names_picture(5)),
            ("End", ["End"], self.names_picture(8)),
            ("Home", ["Home"], self.names_picture(1)),
            ("say all, after moves", [screenreader.SAY_ALL], self.names_picture(1)),
        ]
        self.run_steps(steps)


class LockedCardTest(ScreenReaderTestCase):
    def assert_told_nothing(self, said, allowed, what):
        """Everything said is one of allowed: no letter of what was typed, in any case, gets out."""
        for line in said:
            self.assertIn(line.strip().rstrip("."), allowed, f"{what}: Orca said {line!r} (all: {said})")

    def test_the_word_stays_unspoken_and_the_opening_is_spoken_once(self):
        self.start_card("festcard-locked")
        # Flat review finds no picture yet; Orca now keeps every pane's states.
        # (It is left by the focus leaving the field later: a key Orca answers
        # late reaches the field too, and the key that leaves it is a "-".)
        said = self.quiet_step(lambda: self.card.server.key(screenreader.REVIEW_CURRENT_LINE,
                                                            screenreader.REVIEW_PREVIOUS_LINE))
        self.assertEqual([n for n, _ in self.panes if any(n in line for line in said)], [], f"{said}")
        # Near misses, typed and rubbed out key by key.
        for miss in xcard.near_misses(WORD, typed=True):
            with self.subTest(miss=miss):
                said = self.quiet_step(lambda: self.type_into_field(miss, len(miss)))
                self.assert_told_nothing(said, {ECHO}, "typing a near miss")
                said = self.quiet_step(lambda: self.type_into_field(["BackSpace"] * len(miss), 0))
                self.assert_told_nothing(said, {ECHO}, "rubbing it out")
        self.assertFalse(assistive.has_state(self.card.slider, assistive.pyatspi.STATE_SENSITIVE))

        # The word: the card says it has opened, once, and the focus stays in the field.
        self.reader.mark()
        self.type_into_field(WORD, len(WORD))
        self.await_speech(lambda said: any(UNLOCKED in line for line in said), f"Orca to say {UNLOCKED!r}")
        said = self.quiet_step(lambda: None, mark=False)
        self.assert_told_nothing(said, {ECHO, f"notification {UNLOCKED}"}, "typing the word")
        self.assertTrue(assistive.has_state(self.card.slider, assistive.pyatspi.STATE_SENSITIVE))
        self.assertTrue(assistive.has_state(self.field(), assistive.pyatspi.STATE_FOCUSED))
        # A character more neither locks nor says it again.
        said = self.quiet_step(lambda: self.type_into_field("ж", len(WORD) + 1))
        self.assert_told_nothing(said, {ECHO}, "a character after the word")

        # Nothing on show yet; then the slider, reached by the keyboard, names what it shows.
        steps = [
            ("back to the slider", ["shift+Tab"], self.says_anything()),
            ("Right", ["Right"], self.names_picture(2)),
            ("where am I", [screenreader.WHERE_AM_I], self.names_picture(2)),
        ]
        steps += self.flat_review(2)
        steps += [("Left", ["Left"], self.names_picture(1))]
        self.run_steps(steps)
        self.assert_never_spoken([WORD] + xcard.near_misses(WORD, typed=True))
        said = self.reader.spoken()
        self.assertEqual(sum(UNLOCKED in line for line in said), 1, f"all said: {said}")

    def type_into_field(self, keys, stars):
        """Types text, or presses a list of keys, and waits until the field shows that many stars."""
        if isinstance(keys, str):
            self.card.server.type(keys)
        else:
            self.card.server.key(*keys)
        self.card.wait_for_state("the keys taken", field=stars)

    def assert_never_spoken(self, texts):
        """Nothing Orca said in the whole run holds any of texts, or is one character of them, by any name."""
        spoken = self.reader.spoken()
        characters = {c.casefold() for text in texts for c in text}
        names = characters | {chnames.getCharacterName(c).casefold() for c in characters}
        leaks = [line for line in spoken
                 if line.strip().rstrip(".").casefold() in names
                 or any(text.strip().casefold() in line.casefold() for text in texts)]
        self.assertEqual(leaks, [], f"all said: {spoken}")
        # Not for want of listening: the field's echo was heard for each text
        # at least (Orca cuts one echo short with the next one).
        self.assertGreaterEqual(sum(line.strip() == ECHO for line in spoken), len(texts))

    def field(self):
        return assistive.child(self.card.frame, assistive.pyatspi.ROLE_PASSWORD_TEXT)


if __name__ == "__main__":
    unittest.main(verbosity=2)
