#!/usr/bin/python3
"""A card of one's own on the screen: each pane shows its photo upright and
undistorted, the windows carry the card's caption, and the locked card opens
on the card's word only.

Usage: test_on_screen.py PHOTOS CARD-DIR WORD CAPTION

PHOTOS holds the photos the card was made from (make_test_photos.py), CARD-DIR
the card tools/make_card.sh built from them. What each pane should show is
made here from the photos themselves, independently of the card's own
preparation: Pillow's exif_transpose, a centre crop to 4:3, reduced to the
pane's 800 x 600.
"""

import os
import sys
import unittest
from pathlib import Path

PHOTOS, CARD, WORD, CAPTION = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3], sys.argv[4]
del sys.argv[1:5]
os.environ["FESTCARD_OPEN"] = str(CARD / "app" / "festcard-open")
os.environ["FESTCARD_LOCKED"] = str(CARD / "app" / "festcard-locked")
os.environ["FESTCARD_PICTURES"] = str(CARD / "pictures")
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))

from PIL import Image, ImageOps, ImageStat, ImageChops  # noqa: E402

import assistive  # noqa: E402
import xcard  # noqa: E402

PANE = (800, 600)
# Pictures are compared at this size: fine enough to see a turn, a mirror or
# a squeeze, coarse enough that the card's own resampling does not count.
COMPARED = (80, 60)
# The mean difference per colour channel (0 to 255) at which a pane still
# shows its photo; a wrong way of showing it must be far above.
TOLERANCE = 3.0
WRONG_BY = 4 * TOLERANCE
DEFAULT_WORD = "Ранок!"


def centre_crop(image):
    width, height = image.size
    if width * 3 > height * 4:
        crop = round(height * 4 / 3)
        return image.crop(((width - crop) // 2, 0, (width - crop) // 2 + crop, height))
    crop = round(width * 3 / 4)
    return image.crop((0, (height - crop) // 2, width, (height - crop) // 2 + crop))


def reduced(image):
    return image.resize(PANE, Image.Resampling.BOX).resize(COMPARED, Image.Resampling.BOX)


def distance(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


class PhotoReferences:
    """What each pane should show, and how the photos look shown wrongly."""

    def __init__(self):
        self.photos = sorted(PHOTOS.iterdir())
        if len(self.photos) != 8:
            raise RuntimeError(f"{PHOTOS} holds {len(self.photos)} photos, not 8")
        self.references = {}
        for number, path in enumerate(self.photos, start=1):
            with Image.open(path) as photo:
                upright = ImageOps.exif_transpose(photo).convert("RGB")
            reference = reduced(centre_crop(upright))
            self.references[number] = reference
            # The comparison can tell each wrong way of showing the photo.
            wrong = {
                "as stored": reduced(centre_crop(Image.open(path).convert("RGB"))),
                "mirrored": reference.transpose(Image.Transpose.FLIP_LEFT_RIGHT),
                "upside down": reference.transpose(Image.Transpose.ROTATE_180),
            }
            if abs(upright.width * 3 - upright.height * 4) > upright.height / 20:
                wrong["squeezed"] = reduced(upright)
            for how, picture in wrong.items():
                if how == "as stored" and distance(picture, reference) == 0:
                    continue  # orientation 1: stored upright
                if distance(picture, reference) < WRONG_BY:
                    raise RuntimeError(f"{path.name} {how} looks too much like it upright")

    def identify(self, area):
        """The number of the photo the area shows upright, or -1; and the distances."""
        shown = area.pil.resize(COMPARED, Image.Resampling.BOX)
        distances = {n: distance(shown, reference) for n, reference in self.references.items()}
        best = min(distances, key=distances.get)
        return (best if distances[best] <= TOLERANCE else -1), distances


class OwnCardTest(xcard.CardTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.pictures = PhotoReferences()

    def test_each_pane_shows_its_photo_upright_and_undistorted(self):
        card = self.start("festcard-open")
        card.wait_for_state("the first state: photo 8 on top", picture=8, slider=1)
        card.focus()
        card.server.key("Home")
        card.wait_for_state("Home", picture=1, slider=1)
        for number in range(2, 9):
            card.server.key("Right")
            card.wait_for_state(f"Right to photo {number}", picture=number, slider=number)

    def test_both_windows_carry_the_caption(self):
        for program in ("festcard-open", "festcard-locked"):
            card = self.start(program)
            self.assertEqual(set(card.names().values()), {CAPTION}, program)
            self.assertEqual(card.frame.name, CAPTION, program)
            card.stop()

    def test_a_screen_reader_hears_no_description_of_other_pictures(self):
        # The card's own pictures are described; photos of one's own are not.
        card = self.start("festcard-open")
        panes = [c for c in card.frame if c.getRole() == assistive.pyatspi.ROLE_IMAGE]
        self.assertEqual([pane.name for pane in panes], [f"Картинка {n}" for n in range(1, 9)])
        self.assertEqual([pane.description for pane in panes], [""] * 8)
        self.assertTrue(card.slider.description, "the slider no longer says what it does")

    def test_the_locked_card_opens_on_its_word_only(self):
        card = self.start("festcard-locked")
        card.wait_for_state("the first state", picture=0, slider=1, field=0)
        card.click_field()
        # The card's own word does not open this card.
        card.server.type(DEFAULT_WORD)
        card.wait_for_state("the default word typed", picture=0, slider=1, field=len(DEFAULT_WORD))
        card.click_track("right")
        card.server.key(*["BackSpace"] * len(DEFAULT_WORD))
        card.wait_for_state("a click beside the thumb, the field emptied", picture=0, slider=1, field=0)
        card.click_field()
        card.server.type(WORD)
        card.wait_for_state("the card's word typed", picture=0, slider=1, field=len(WORD))
        card.click_track("right")
        card.wait_for_state("a click beside the thumb of the unlocked slider", picture=3, slider=3)


if __name__ == "__main__":
    unittest.main(verbosity=2)
