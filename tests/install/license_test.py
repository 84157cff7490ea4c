#!/usr/bin/env python3
"""The licence: LICENSE at the top of the tree, and what the packages say.

Usage: license_test.py SOURCE-DIR BUILD-DIR

- LICENSE is the MIT licence, naming a year and a copyright holder;
- each program's Debian copyright file (as built) names the same year and
  holder, declares MIT and carries LICENSE's terms word for word;
- each program's AppStream metadata (as built) declares MIT for the program.
"""

import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from checks import problem, verdict  # noqa: E402
from installed_files import PROGRAMS, desktop_id  # noqa: E402

TERMS_START = "Permission is hereby granted"


def words(text):
    return text.split()


def main():
    source, build = Path(sys.argv[1]), Path(sys.argv[2])
    license_path = source / "LICENSE"
    if not license_path.is_file():
        problem("no LICENSE at the top of the tree")
        return 1
    license_text = license_path.read_text()
    if not license_text.startswith("MIT License\n"):
        problem("LICENSE is not headed 'MIT License'")
    holder = re.search(r"^Copyright \(c\) (\d{4}) (.+)$", license_text, re.M)
    if not holder:
        problem("LICENSE names no 'Copyright (c) YEAR HOLDER'")
        return 1
    terms = license_text[license_text.find(TERMS_START):]

    for program in PROGRAMS:
        copyright_text = (build / "desktop" / program / "copyright").read_text()
        named = re.search(r"^Copyright: (\d{4}) (.+)$", copyright_text, re.M)
        if not named or named.groups() != holder.groups():
            problem(f"{program}: copyright names {named and named.groups()}, LICENSE {holder.groups()}")
        if not re.search(r"^Files: \*\nCopyright: .*\nLicense: MIT$", copyright_text, re.M):
            problem(f"{program}: copyright does not declare MIT for every file")
        paragraph = copyright_text.partition("\nLicense: MIT\n ")[2]
        # Debian's form: indented by one space, " ." for an empty line.
        if words(paragraph.replace("\n .\n", "\n\n")) != words(terms):
            problem(f"{program}: copyright's licence terms differ from LICENSE")

        # The metadata as written; the build changes only its caption.
        metainfo = (source / "desktop" / f"{desktop_id(program)}.metainfo.xml.in").read_text()
        declared = re.search(r"<project_license>(.*?)</project_license>", metainfo)
        if not declared or declared.group(1) != "MIT":
            problem(f"{program}: AppStream project_license is {declared and declared.group(1)!r}, not MIT")

    return verdict(f"LICENSE: MIT, {holder.group(1)} {holder.group(2)}; the packages agree")


if __name__ == "__main__":
    sys.exit(main())
