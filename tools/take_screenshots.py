#!/usr/bin/python3
"""Takes the README's screenshots of both cards, each window as it shows on an
X server: docs/screenshots/festcard-open.png and festcard-locked.png.

  tools/take_screenshots.py     uses the programs in build/ (FESTCARD_BUILD_DIR)

FESTCARD_OPEN_PICTURE and FESTCARD_LOCKED_PICTURE choose the picture each
card shows (4 and 2), FESTCARD_UNLOCK_WORD the word that unlocks the locked
one. For a card of one's own (tools/make_card.sh), FESTCARD_PICTURES names
its pictures (DIR/pictures) and FESTCARD_OWN_CARD_SCREENSHOT the one
screenshot taken, of its open card (docs/screenshots/NAME.png).

The cards are driven the way the end-to-end tests drive them, with their
harness (tests/e2e/xcard.py): a private Xvfb with no window manager, so a
window has no frame and the screenshot is its client area, and real X input
through xdotool. The screenshots replace the earlier ones only once all are
taken (staging.py). Needs what the end-to-end tests need (tools/build.sh test
installs it).
"""

import os
import sys
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
BUILD = Path(os.environ.get("FESTCARD_BUILD_DIR", TOP / "build")).resolve()
OUT = TOP / "docs" / "screenshots"
OPEN_PICTURE = int(os.environ.get("FESTCARD_OPEN_PICTURE", "4"))
LOCKED_PICTURE = int(os.environ.get("FESTCARD_LOCKED_PICTURE", "2"))
# The unlock word of the default build.
WORD = os.environ.get("FESTCARD_UNLOCK_WORD", "Ранок!")
OWN_CARD = os.environ.get("FESTCARD_OWN_CARD_SCREENSHOT", "")

# The harness finds the programs and pictures where CTest names them for the tests.
os.environ["FESTCARD_OPEN"] = str(BUILD / "app" / "festcard-open")
os.environ["FESTCARD_LOCKED"] = str(BUILD / "app" / "festcard-locked")
os.environ["FESTCARD_PICTURES"] = str(Path(os.environ.get("FESTCARD_PICTURES", TOP / "resources" / "pictures")).resolve())
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(TOP / "tests" / "e2e"))

import xcard  # noqa: E402
from staging import staging  # noqa: E402


def show_slider(card):
    # The window gets the keyboard focus, which goes to the slider.
    card.focus()


def unlock(card):
    # The word into the password field, Tab to the slider: the field loses
    # the focus, so no text cursor blinks in the screenshot.
    card.click_field()
    card.server.type(WORD)
    card.server.key("Tab")


# screenshot, program, picture shown, how the slider is reached
SCREENSHOTS = [(OWN_CARD, "festcard-open", OPEN_PICTURE, show_slider)] if OWN_CARD else [
    ("festcard-open", "festcard-open", OPEN_PICTURE, show_slider),
    ("festcard-locked", "festcard-locked", LOCKED_PICTURE, unlock),
]


def take(server, pictures, program, picture, reach_slider, png):
    card = xcard.Card(server, program, pictures, accessible=False)
    try:
        reach_slider(card)
        # From any position, Home shows picture 1 and each Right one further.
        server.key("Home", *["Right"] * (picture - 1))
        card.wait_for_state(f"{program} to show picture {picture}", picture=picture, slider=picture)
        shot = card.wait_still(f"{program} to settle")
    finally:
        card.stop()
    ppm = os.path.join(server.workdir, f"{program}.ppm")
    shot.save(ppm)
    # Lossless, without metadata, with the strongest zlib setting.
    xcard.convert_image(ppm, "-strip", "-define", "png:compression-level=9", "-define", "png:compression-filter=5",
                        "-define", "png:compression-strategy=1", png)
    return shot


def main():
    for program in ("festcard-open", "festcard-locked"):
        if not os.access(BUILD / "app" / program, os.X_OK):
            sys.exit(f"take_screenshots: {BUILD / 'app' / program} is not built "
                     "(cmake --preset default && cmake --build build)")
    xcard.require_tools()
    sizes = {}
    with staging() as staged:
        server = xcard.XServer().start()
        try:
            pictures = xcard.Pictures(server.workdir)
            for name, program, picture, reach_slider in SCREENSHOTS:
                shot = take(server, pictures, program, picture, reach_slider, staged.beside(OUT / f"{name}.png"))
                sizes[name] = f"{shot.width}x{shot.height}"
        finally:
            server.stop()
        staged.replace_all()
    for name, size in sizes.items():
        png = OUT / f"{name}.png"
        print(f"{png.relative_to(TOP)}: {size}, {png.stat().st_size} bytes")


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit("take_screenshots: interrupted; the earlier screenshots are as they were")
    except (AssertionError, RuntimeError) as error:
        sys.exit(f"take_screenshots: {error}; the earlier screenshots are as they were")
