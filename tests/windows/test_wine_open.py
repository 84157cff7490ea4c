#!/usr/bin/env python3
"""festcard-open.exe under Wine: picture 8 at start, and the slider (a click
on its track, the arrow keys) switching pictures."""

import unittest

import winecard


class WineOpenCardTest(winecard.WineCardTestCase):
    def test_picture_8_at_start_then_the_slider_switches(self):
        card = self.start("festcard-open")
        card.wait_for_state("the start", picture=8, slider=1)
        card.click_track("right")
        card.wait_for_state("a click right of the thumb", picture=3, slider=3)
        card.server.key("Right")
        card.wait_for_state("Right", picture=4, slider=4)
        card.server.key("Left")
        card.wait_for_state("Left", picture=3, slider=3)
        card.click_track("left")
        card.wait_for_state("a click left of the thumb", picture=1, slider=1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
