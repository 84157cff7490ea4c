#!/usr/bin/env python3
"""Each Windows zip's relink kit links the card again, as LGPL 3 section 4
asks: unzipped into an empty folder, its relink/link.sh, run with QT naming
the Qt the card was built with, writes an .exe that is the zip's own byte
for byte; and the kit holds no file of Qt's.

Usage: relink_test.py WINDOWS-BUILD-DIR
"""

import os
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

PROGRAMS = ("festcard-open", "festcard-locked")


def qt_prefix(build):
    """The Qt prefix the build was given (tools/windows/dependencies.sh names it qt-VERSION-DIGEST)."""
    cache = (build / "CMakeCache.txt").read_text(encoding="utf-8")
    prefixes = re.search(r"^FESTCARD_WINDOWS_PREFIX:STRING=(.*)$", cache, re.MULTILINE).group(1).split(";")
    return next(Path(prefix) for prefix in prefixes if Path(prefix).name.startswith("qt-"))


def check(build, program, work):
    problems = []
    with zipfile.ZipFile(build / "portable" / f"{program}.zip") as archive:
        archive.extractall(work)
        qt_files = [name for name in archive.namelist() if re.search(r"/relink/.*(Qt6|libq\w+\.a|Plugin_init)", name)]
    if qt_files:
        problems.append(f"{program}: the kit holds Qt's own files: {qt_files}")
    kit = work / program / "relink"
    result = subprocess.run(["sh", str(kit / "link.sh")], env=dict(os.environ, QT=str(qt_prefix(build))),
                            capture_output=True, text=True)
    if result.returncode != 0:
        return problems + [f"{program}: relink/link.sh failed ({result.returncode}): {result.stderr.strip()}"]
    relinked, shipped = kit / f"{program}.exe", work / program / f"{program}.exe"
    if relinked.read_bytes() != shipped.read_bytes():
        problems.append(f"{program}: the relinked .exe ({relinked.stat().st_size} bytes) differs from the zip's "
                        f"({shipped.stat().st_size} bytes)")
    else:
        print(f"{program}: relinked from the kit, the same {shipped.stat().st_size} bytes as the zip's .exe")
    return problems


def main():
    build = Path(sys.argv[1])
    problems = []
    for program in PROGRAMS:
        with tempfile.TemporaryDirectory(prefix="festcard-relink-") as work:
            problems += check(build, program, Path(work))
    if problems:
        sys.exit("\n".join(problems))


if __name__ == "__main__":
    main()
