#!/usr/bin/python3
"""The caption of a card of one's own reaches every file that carries it, its
pictures' panes lose the descriptions of the card's own pictures and its
desktop entries, metadata, manual pages and package descriptions what they
say of them, however the template is laid out (indentation, line ends) or
worded; a field no table fills stops the build, naming it.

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
WINDOWS = ["festcard-open.ui.in", "festcard-locked.ui.in"]
MANUALS = ["festcard-open.1.in", "festcard-locked.1.in"]
PACKAGES = ["festcard-open-package.txt.in", "festcard-locked-package.txt.in"]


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
# (name, template, change, what the build's message must name)
UNFILLED = [
    ("a misspelt field", "resources/festcard-open.ui.in",
     lambda text: text.replace("@CardWindowTitle@", "@CardWindowTitel@"), "@CardWindowTitel@"),
    ("a field of no table", "desktop/io.github.festcard.Locked.desktop.in",
     lambda text: text.replace("Terminal=false", "Terminal=false\nX-Season=@Season@"), "@Season@"),
    ("a ninth pane's description", "resources/festcard-locked.ui.in",
     lambda text: text.replace("@Picture8DescriptionProperty@", "@Picture9DescriptionProperty@"),
     "@Picture9DescriptionProperty@"),
    ("a paragraph of no table", "desktop/io.github.festcard.Open.metainfo.xml.in",
     lambda text: text.replace("@PicturesShownParagraph@", "@PicturesShownParagraph@ @KindParagraph@"),
     "@KindParagraph@"),
]


class CardFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="festcard-card-files-"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def configure(self, name, text, own_pictures=False):
        work = Path(tempfile.mkdtemp(dir=self.work))
        source = work / name
        source.write_bytes(text.encode())
        (work / "caption").write_bytes((OWN if own_pictures else CAPTION).encode())
        result = subprocess.run(["cmake", "-S", str(PROJECT), "-B", str(work / "build"), f"-DFESTCARD_SOURCE={SOURCE}",
                                 f"-DTEMPLATE={source}", f"-DCAPTION_FILE={work / 'caption'}",
                                 f"-DOWN_PICTURES={'ON' if own_pictures else 'OFF'}"],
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
                    # Nothing else changed: the card's own description, less
                    # the panes' descriptions and with the caption, is it.
                    result, own = self.configure(window, committed, own_pictures=True)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    expected = ElementTree.fromstring(own.encode())
                    self.assertEqual(len(expected.findall(".//widget[@class='TImage']/property[@name='accessibleDescription']")), 8)
                    expected.find("./widget/property[@name='windowTitle']/string").text = title.text
                    for pane in expected.findall(".//widget[@class='TImage']"):
                        pane.remove(pane.find("property[@name='accessibleDescription']"))
                    self.assertEqual(canonical(form), canonical(expected))

    def test_desktop_entries_and_metainfo(self):
        for path in sorted((SOURCE / "desktop").glob("*.desktop.in")):
            with self.subTest(entry=path.name):
                result, text = self.configure(path.name, path.read_text(encoding="utf-8"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("Name=" + CAPTION.replace("\\", "\\\\") + "\n", text)
                self.assertNotIn(OWN, text)
                self.assertIsNone(SEASON.search(text), text)
                self.assertRegex(text, r"\nKeywords=greeting;card;holiday;[^\n]*\n")
        for path in sorted((SOURCE / "desktop").glob("*.metainfo.xml.in")):
            with self.subTest(metainfo=path.name):
                result, text = self.configure(path.name, path.read_text(encoding="utf-8"))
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

    def test_package_descriptions(self):
        for package in PACKAGES:
            with self.subTest(package=package):
                result, text = self.configure(package, (SOURCE / "desktop" / package).read_text(encoding="utf-8"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(f"captioned \u201c{CAPTION}\u201d", text)
                self.assertNotIn(OWN, text)
                self.assertIsNone(SEASON.search(text), text)

    def test_a_sentence_reworded_builds(self):
        template = "desktop/io.github.festcard.Open.metainfo.xml.in"
        committed = (SOURCE / template).read_text(encoding="utf-8")
        reworded = committed.replace("A greeting card for the desktop", "A card for the desktop")
        self.assertNotEqual(reworded, committed, "the fixture changes nothing")
        for own_pictures in (False, True):
            with self.subTest(own_pictures=own_pictures):
                result, text = self.configure(Path(template).name, reworded, own_pictures)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("A card for the desktop", text)

    def test_a_field_no_table_fills_stops_the_build_naming_it(self):
        for name, template, change, culprit in UNFILLED:
            for own_pictures in (False, True):
                with self.subTest(name, own_pictures=own_pictures):
                    committed = (SOURCE / template).read_text(encoding="utf-8")
                    changed = change(committed)
                    self.assertNotEqual(changed, committed, "the fixture changes nothing")
                    result, _ = self.configure(Path(template).name, changed, own_pictures)
                    self.assertNotEqual(result.returncode, 0)
                    # CMake wraps its messages' lines.
                    message = " ".join(result.stderr.split())
                    self.assertIn(culprit, message)
                    self.assertIn(Path(template).name, message)


def canonical(element):
    """The element tree as text, with the whitespace between elements left out."""
    for node in element.iter():
        node.text = node.text.strip() or None if node.text else None
        node.tail = None
    return ElementTree.tostring(element, encoding="unicode")


if __name__ == "__main__":
    unittest.main(verbosity=2)
