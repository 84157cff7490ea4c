#!/usr/bin/env python3
"""festcard-open.exe under Wine: picture 8 at start, and the slider (a click
on its track, the arrow keys) switching pictures."""

import unittest

import winecard


class WineOpenCardTest(winecard.WineCardTestCase):
    def test_picture_8_at_start_then_the_slider_switches(self):
        card = self.start("festcard-open")
        card.wait_for_state("the start", picture=8, slider=1)
        card.work_slider([("click", "right", 3), ("key", "Right", 4), ("key", "Left", 3), ("click", "left", 1)])


if __name__ == "__main__":
    unittest.main(verbosity=2)
