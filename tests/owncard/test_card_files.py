#!/usr/bin/python3
"""The caption of a card of one's own reaches every file that carries it, its
pictures' panes lose the descriptions of the card's own pictures and its
desktop entries, metadata and manual pages what they say of them, however
the source is laid out (indentation, line ends); a source laid out in a way
the build does not look for stops it instead of keeping the card's own text.

Usage: test_card_files.py SOURCE-DIR
"""

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path
from xml.etree import ElementTree

from season import SEASON

SOURCE = Path(sys.argv[1]).resolve()
del sys.argv[1:2]
PROJECT = Path(__file__).resolve().parent / "card_files"
OWN = "Зі святом!"
# Each of XML's and Qt's window-title specials, and a desktop entry's backslash.
CAPTION = r"Олю & Петре <3 [*] \o/ ; ]=]"
WINDOWS = ["festcard-open.ui", "festcard-locked.ui"]
MANUALS = ["festcard-open.1", "festcard-locked.1"]


def reindented(text, indent):
    """text with each line's leading spaces as that many indent steps."""
    return re.sub(r"(?m)^( *)", lambda m: indent * len(m.group(1)), text)


# (name, the source's file name, what makes its text from the committed one)
LAYOUTS = [
    ("as committed", None, lambda text: text),
    ("indented by tabs", None, lambda text: reindented(text, "\t")),
    ("indented by four spaces, CRLF", None, lambda text: reindented(text, "    ").replace("\n", "\r\n")),
    ("on one line", None, lambda text: re.sub(r">\s+<", "><", text)),
]
# (name, source, change, what the build's message must name)
UNFIT = [
    ("a pane description behind a comment", "resources/festcard-open.ui",
     lambda text: text.replace('<property name="accessibleDescription">\n    <string>Засніжене',
                               '<property name="accessibleDescription"><!-- 1 -->\n    <string>Засніжене', 1),
     "description of picture pane"),
    ("a desktop entry's caption with spaces around =", "desktop/io.github.festcard.Locked.desktop",
     lambda text: text.replace(f"Name={OWN}", f"Name = {OWN}"), "is left where it stands"),
    ("metainfo without the caption", "desktop/io.github.festcard.Open.metainfo.xml.in",
     lambda text: text.replace(f"<name>{OWN}</name>", "<name>Листівка</name>"), "does not hold the caption"),
    ("the pictures' season across a line break", "desktop/io.github.festcard.Locked.metainfo.xml.in",
     lambda text: text.replace("eight winter-holiday pictures", "eight winter-holiday\n      pictures"),
     "pictures are described where it stands"),
    ("the pictures described with no mark", "desktop/io.github.festcard.Open.metainfo.xml.in",
     lambda text: text.replace("<!-- the card's own pictures -->", ""), "pictures are described where it stands"),
]


class CardFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="festcard-card-files-"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def configure(self, name, text):
        work = Path(tempfile.mkdtemp(dir=self.work))
        source = work / name
        source.write_bytes(text.encode())
        (work / "caption").write_bytes(CAPTION.encode())
        result = subprocess.run(["cmake", "-S", str(PROJECT), "-B", str(work / "build"), f"-DFESTCARD_SOURCE={SOURCE}",
                                 f"-DSOURCE_FILE={source}", f"-DCAPTION_FILE={work / 'caption'}"],
                                capture_output=True, text=True)
        written = work / "build" / "written-to"
        return result, (Path(written.read_text()).read_bytes().decode() if result.returncode == 0 else None)

    def test_every_window_description_in_every_layout(self):
        for window in WINDOWS:
            committed = (SOURCE / "resources" / window).read_text(encoding="utf-8")
            for layout, _, change in LAYOUTS:
                with self.subTest(window=window, layout=layout):
                    result, text = self.configure(window, change(committed))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    form = ElementTree.fromstring(text.encode())
                    title = form.find("./widget/property[@name='windowTitle']/string")
                    # Qt's window title shows [*] written twice as [*] itself.
                    self.assertEqual(title.text, CAPTION.replace("[*]", "[*][*]"))
                    self.assertNotIn(OWN, text)
                    panes = form.findall(".//widget[@class='TImage']")
                    self.assertEqual(len(panes), 8)
                    for pane in panes:
                        self.assertIsNone(pane.find("property[@name='accessibleDescription']"), pane.get("name"))
                        self.assertIsNotNone(pane.find("property[@name='accessibleName']"), pane.get("name"))
                    slider = form.find(".//widget[@class='TTrackBar']/property[@name='accessibleDescription']/string")
                    self.assertTrue(slider is not None and slider.text, "the slider's description went too")
                    # Nothing else changed: the committed description, less
                    # the panes' descriptions and with the caption, is it.
                    expected = ElementTree.fromstring(committed.encode())
                    expected.find("./widget/property[@name='windowTitle']/string").text = title.text
                    for pane in expected.findall(".//widget[@class='TImage']"):
                        pane.remove(pane.find("property[@name='accessibleDescription']"))
                    self.assertEqual(canonical(form), canonical(expected))

    def test_desktop_entries_and_metainfo(self):
        for path in sorted((SOURCE / "desktop").glob("*.desktop")):
            with self.subTest(entry=path.name):
                result, text = self.configure(path.name, path.read_text(encoding="utf-8"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("Name=" + CAPTION.replace("\\", "\\\\") + "\n", text)
                self.assertNotIn(OWN, text)
                self.assertIsNone(SEASON.search(text), text)
                self.assertRegex(text, r"\nKeywords=greeting;card;holiday;[^\n]*\n")
        for path in sorted((SOURCE / "desktop").glob("*.metainfo.xml.in")):
            with self.subTest(metainfo=path.name):
                result, text = self.configure(path.name.removesuffix(".in"), path.read_text(encoding="utf-8"))
                self.assertEqual(result.returncode, 0, result.stderr)
                metainfo = ElementTree.fromstring(text.encode())
                self.assertEqual(metainfo.findtext("name"), CAPTION)
                self.assertIsNone(SEASON.search(text), text)
                self.assertEqual(len(metainfo.findall("./description/p")), 4)

    def test_manual_pages(self):
        for manual in MANUALS:
            with self.subTest(manual=manual):
                result, text = self.configure(manual, (SOURCE / "desktop" / manual).read_text(encoding="utf-8"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIsNone(SEASON.search(text), text)
                # As man shows it, on lines long enough to hold the caption whole.
                shown = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-rLL=200n", "-P-cbou"], input=text,
                                       capture_output=True, text=True, check=True).stdout
                self.assertIn(f"captioned \u201c{CAPTION}\u201d", shown)
                self.assertIn("a greeting card", shown)

    def test_a_source_laid_out_otherwise_stops_the_build(self):
        for name, source, change, culprit in UNFIT:
            with self.subTest(name):
                committed = (SOURCE / source).read_text(encoding="utf-8")
                changed = change(committed)
                self.assertNotEqual(changed, committed, "the fixture changes nothing")
                result, _ = self.configure(Path(source).name.removesuffix(".in"), changed)
                self.assertNotEqual(result.returncode, 0)
                # CMake wraps its messages' lines.
                self.assertIn(culprit, " ".join(result.stderr.split()))


def canonical(element):
    """The element tree as text, with the whitespace between elements left out."""
    for node in element.iter():
        node.text = node.text.strip() or None if node.text else None
        node.tail = None
    return ElementTree.tostring(element, encoding="unicode")


if __name__ == "__main__":
    unittest.main(verbosity=2)
