#!/usr/bin/env python3
"""The cards through the accessibility stack of a Linux desktop (AT-SPI), as
a screen reader or an automation tool uses them: the lock holds against every
way assistive technology can move the slider, the typed word never goes out
on the bus, the gate opens through assistive technology as from the keyboard,
and a screen reader can tell what the window shows."""

import os
import unittest

import assistive
import xcard

WORD = os.environ.get("FESTCARD_UNLOCK_WORD", "")
# Typed after an operation that must change nothing: when its star shows, the
# program has handled every input event sent before it.
MARK = "ж"


class AssistiveTestCase(xcard.CardTestCase):
    @classmethod
    def setUpClass(cls):
        if not WORD:
            raise RuntimeError("FESTCARD_UNLOCK_WORD must give the word the locked card was built with")
        super().setUpClass()

    def start_card(self, program):
        card = self.start(program)
        return card, card.frame

    def controls(self, frame):
        pyatspi = assistive.pyatspi
        slider = assistive.child(frame, pyatspi.ROLE_SLIDER)
        panes = [c for c in frame if c.getRole() == pyatspi.ROLE_IMAGE]
        return slider, panes

    def field(self, frame):
        return assistive.child(frame, assistive.pyatspi.ROLE_PASSWORD_TEXT)


# --- the lock ------------------------------------------------------------------------

def set_value(card, frame, slider, value):
    slider.queryValue().currentValue = value


def run_action(name, times=1):
    def attempt(card, frame, slider):
        for _ in range(times):
            assistive.action(slider, name)
    return attempt


def every_action(card, frame, slider):
    actions = slider.queryAction()
    for index in range(actions.nActions):
        actions.doAction(index)


def grab_focus_and_keys(card, frame, slider):
    slider.queryComponent().grabFocus()
    card.server.key("Right", "End", "Page_Up")


def wheel(card, frame, slider):
    x, y = assistive.centre(slider)
    card.server.move(x, y)
    card.server.run("xdotool", "click", "--repeat", "3", "4", "click", "5")


def click_beside_thumb(card, frame, slider):
    card.click_track("right")


def drag_thumb(card, frame, slider):
    card.drag_thumb(5)


# (name, what is tried on the disabled slider)
WAYS_AROUND_THE_LOCK = [
    ("accessible value", lambda card, frame, slider: set_value(card, frame, slider, 4)),
    ("accessible value at the maximum", lambda card, frame, slider: set_value(card, frame, slider, 8)),
    ("action Increase twice", run_action("Increase", 2)),
    ("action Decrease", run_action("Decrease")),
    ("every action offered", every_action),
    ("focus grabbed, then keys", grab_focus_and_keys),
    ("mouse wheel over the slider", wheel),
    ("click beside the thumb", click_beside_thumb),
    ("drag of the thumb", drag_thumb),
]


class LockTest(AssistiveTestCase):
    def assert_locked(self, card, frame, slider, stars):
        """The picture area is empty, the slider at 1 and insensitive.

        A character typed into the field, and taken back, tells when the
        program has handled what came before."""
        pyatspi = assistive.pyatspi
        card.click_field()
        card.server.type(MARK)
        card.wait_for_state("the mark after the attempt", picture=0, field=stars + 1)
        card.server.key("BackSpace")
        card.wait_for_state("the mark taken back", picture=0, field=stars)
        self.assertEqual(slider.queryValue().currentValue, 1)
        self.assertFalse(assistive.has_state(slider, pyatspi.STATE_SENSITIVE))
        self.assertFalse(assistive.has_state(slider, pyatspi.STATE_ENABLED))
        self.assertEqual(card.state()[1], 1, "the slider on the screen")


def make_lock_test(attempt):
    def test(self):
        card, frame = self.start_card("festcard-locked")
        slider, _ = self.controls(frame)
        card.wait_for_state("the first state", picture=0, slider=1, field=0)
        attempt(card, frame, slider)
        self.assert_locked(card, frame, slider, 0)
        # Unlocked afterwards, the slider still stands at 1 with nothing shown.
        self.field(frame).queryEditableText().setTextContents(WORD)
        self.assertTrue(assistive.has_state(slider, assistive.pyatspi.STATE_SENSITIVE))
        self.assertEqual(slider.queryValue().currentValue, 1)
        card.wait_for_state("just unlocked", picture=0, slider=1, field=len(WORD))
    return test


xcard.add_table(LockTest, WAYS_AROUND_THE_LOCK, make_lock_test)


# --- the word on the bus ------------------------------------------------------------------

class SecretTest(AssistiveTestCase):
    def test_no_event_or_query_gives_away_a_character(self):
        card, frame = self.start_card("festcard-locked")
        pyatspi = assistive.pyatspi
        field = self.field(frame)
        text = field.queryText()
        listener = assistive.Listener()
        self.addCleanup(listener.close)
        seen = []

        def settle(what, count):
            xcard.wait_for(lambda: text.characterCount, lambda n: n == count, f"{count} characters after {what}")
            assistive.pump(0.2)
            events = [e for e in listener.take() if e[1] == pyatspi.ROLE_PASSWORD_TEXT]
            seen.extend((what,) + e for e in events)
            # What a client may ask at any time gives nothing away either.
            self.assertEqual(text.getText(0, -1), "", what)
            self.assertEqual(text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_CHAR)[0], "", what)
            for index in range(text.getNSelections()):
                start, end = text.getSelection(index)
                self.assertEqual(text.getText(start, end), "", what)

        card.click_field()
        card.server.type(WORD)
        settle("typing", len(WORD))
        card.server.key("ctrl+a")
        settle("selecting all", len(WORD))
        card.server.key("BackSpace")
        settle("deleting the selection", 0)
        with card.server.clipboard(WORD):
            card.server.key("ctrl+v")
            settle("pasting", len(WORD))
        card.server.key("shift+Home")
        settle("selecting to the start", len(WORD))
        card.server.key("Delete")
        settle("deleting", 0)
        field.queryEditableText().setTextContents(WORD)
        settle("setting the text through assistive technology", len(WORD))

        texts = [e for e in seen if e[1].startswith("object:text-changed")]
        self.assertTrue(texts, "no text-changed event reached the listener")
        inserted = sum(e[4] for e in texts if e[1] == "object:text-changed:insert")
        self.assertGreaterEqual(inserted, 3 * len(WORD), "the listener missed insertions")
        for event in seen:
            data = event[5]
            # Stars, the field's own name, or nothing.
            if isinstance(data, str) and data not in ("", field.name):
                self.assertEqual(set(data), {"*"}, f"{event[1]} while {event[0]} carried {data!r}")


# --- unlocking through assistive technology ------------------------------------------------

class UnlockTest(AssistiveTestCase):
    def test_the_word_set_at_once_unlocks_and_the_slider_then_shows_pictures(self):
        card, frame = self.start_card("festcard-locked")
        pyatspi = assistive.pyatspi
        slider, _ = self.controls(frame)
        editable = self.field(frame).queryEditableText()
        for miss in xcard.near_misses(WORD):
            editable.setTextContents(miss)
            self.assertFalse(assistive.has_state(slider, pyatspi.STATE_SENSITIVE), repr(miss))
        editable.setTextContents(WORD)
        self.assertTrue(assistive.has_state(slider, pyatspi.STATE_SENSITIVE))
        card.wait_for_state("just unlocked", picture=0, slider=1)
        value = slider.queryValue()
        value.currentValue = 4
        card.wait_for_state("the value set to 4", picture=4, slider=4)
        assistive.action(slider, "Increase")
        card.wait_for_state("Increase", picture=5, slider=5)
        assistive.action(slider, "Decrease")
        assistive.action(slider, "Decrease")
        card.wait_for_state("Decrease twice", picture=3, slider=3)
        value.currentValue = 1
        card.wait_for_state("the value set to 1", picture=1, slider=1)

    def test_the_word_inserted_letter_by_letter_unlocks_at_its_last(self):
        card, frame = self.start_card("festcard-locked")
        pyatspi = assistive.pyatspi
        slider, _ = self.controls(frame)
        field = self.field(frame)
        editable, text = field.queryEditableText(), field.queryText()
        for index, letter in enumerate(WORD):
            self.assertFalse(assistive.has_state(slider, pyatspi.STATE_SENSITIVE), f"before {letter!r}")
            editable.insertText(text.characterCount, letter, len(letter))
        self.assertEqual(text.characterCount, len(WORD))
        self.assertTrue(assistive.has_state(slider, pyatspi.STATE_SENSITIVE))
        # Once open, a character more does not lock it again.
        editable.insertText(text.characterCount, "x", 1)
        self.assertTrue(assistive.has_state(slider, pyatspi.STATE_SENSITIVE))
        assistive.action(slider, "Increase")
        card.wait_for_state("Increase", picture=2, slider=2, field=len(WORD) + 1)


# --- what a screen reader reads ----------------------------------------------------------

class TreeTest(AssistiveTestCase):
    def showing(self, panes):
        pyatspi = assistive.pyatspi
        return [pane.name for pane in panes if assistive.has_state(pane, pyatspi.STATE_SHOWING)]

    def check_window(self, frame, slider, panes):
        pyatspi = assistive.pyatspi
        self.assertEqual(frame.getRole(), pyatspi.ROLE_FRAME)
        self.assertEqual(frame.name, xcard.CAPTION)
        self.assertTrue(slider.name, "the slider has no name")
        self.assertTrue(slider.description, "the slider does not say what it does")
        self.assertEqual([pane.name for pane in panes], [f"Картинка {n}" for n in range(1, 9)])
        descriptions = [pane.description for pane in panes]
        self.assertTrue(all(descriptions), "a pane without a description")
        self.assertEqual(len(set(descriptions)), 8, "two panes described alike")
        # Read in order: the picture area, then the slider under it.
        roles = [c.getRole() for c in frame]
        self.assertEqual(roles[:9], [pyatspi.ROLE_IMAGE] * 8 + [pyatspi.ROLE_SLIDER])

    def test_open_card(self):
        card, frame = self.start_card("festcard-open")
        slider, panes = self.controls(frame)
        self.check_window(frame, slider, panes)
        # All eight panes are shown at first, but only the top one is seen.
        self.assertEqual(self.showing(panes), ["Картинка 8"])
        slider.queryValue().currentValue = 3
        card.wait_for_state("the value set to 3", picture=3, slider=3)
        self.assertEqual(self.showing(panes), ["Картинка 3"])

    def test_locked_card(self):
        card, frame = self.start_card("festcard-locked")
        pyatspi = assistive.pyatspi
        slider, panes = self.controls(frame)
        self.check_window(frame, slider, panes)
        self.assertEqual(self.showing(panes), [])
        field = self.field(frame)
        caption = assistive.child(frame, pyatspi.ROLE_LABEL)
        self.assertEqual(field.name, "Пароль")
        self.assertEqual(caption.name, "Пароль")
        relations = {r.getRelationType(): [r.getTarget(i) for i in range(r.getNTargets())]
                     for r in field.getRelationSet()}
        self.assertEqual(relations.get(pyatspi.RELATION_LABELLED_BY), [caption])
        relations = {r.getRelationType(): [r.getTarget(i) for i in range(r.getNTargets())]
                     for r in caption.getRelationSet()}
        self.assertEqual(relations.get(pyatspi.RELATION_LABEL_FOR), [field])


if __name__ == "__main__":
    unittest.main(verbosity=2)
