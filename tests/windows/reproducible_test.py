#!/usr/bin/env python3
"""The same tree builds the same zips: a second Windows build, in another
folder and later, against the same libraries and with the same settings,
gives each card's zip byte for byte the same as the first's, the locked
card's too (its word's salt is kept: card/unlockword.salt for the card's own
word, UnlockWordSalt for another). Nothing in either zip names a folder of
the machine that built them (the source, either build folder, the
libraries' cache, the home folder).

Usage: reproducible_test.py WINDOWS-BUILD-DIR SOURCE-DIR SECOND-BUILD-DIR
"""

import os
import re
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

PROGRAMS = ("festcard-open", "festcard-locked")
# What the second build is given as the first was.
SETTINGS = ("FESTCARD_WINDOWS_PREFIX", "CMAKE_PREFIX_PATH", "QT_HOST_PATH", "QT_HOST_PATH_CMAKE_DIR",
            "UnlockWord", "UnlockWordSalt", "CardCaption", "CardPictures")


def cached_settings(build):
    cache = (build / "CMakeCache.txt").read_text(encoding="utf-8")
    found = {}
    for name in SETTINGS:
        match = re.search(rf"^{name}:[A-Z]+=(.*)$", cache, re.MULTILINE)
        if match:
            found[name] = match.group(1)
    return found


def build_again(source, settings, second):
    shutil.rmtree(second, ignore_errors=True)
    definitions = [f"-D{name}={value}" for name, value in settings.items()]
    subprocess.run(["cmake", "--preset", "windows", "-B", str(second), *definitions], cwd=source, check=True,
                   stdout=subprocess.DEVNULL)
    jobs = str(max(1, min(4, (os.cpu_count() or 2) // 2)))
    subprocess.run(["cmake", "--build", str(second), "-j", jobs, "--target",
                    *(f"{program}_portable" for program in PROGRAMS)], check=True, stdout=subprocess.DEVNULL)


def differences(first, second):
    """The entries of two zips that differ, or that only one has."""
    with zipfile.ZipFile(first) as a, zipfile.ZipFile(second) as b:
        names = sorted(set(a.namelist()) | set(b.namelist()))
        infos = {name: (a.getinfo(name) if name in a.namelist() else None,
                        b.getinfo(name) if name in b.namelist() else None) for name in names}
        return [name for name, (x, y) in infos.items()
                if x is None or y is None or a.read(name) != b.read(name)
                or (x.date_time, x.external_attr) != (y.date_time, y.external_attr)]


def builder_paths(zip_path, folders):
    """Which of the folders' paths an entry of the zip holds, as UTF-8 or UTF-16 text."""
    found = []
    with zipfile.ZipFile(zip_path) as archive:
        for name in archive.namelist():
            data = archive.read(name)
            for folder in folders:
                if folder.encode() in data or folder.encode("utf-16-le") in data:
                    found.append(f"{name} names {folder}")
    return found


def main():
    first, source, second = (Path(argument).resolve() for argument in sys.argv[1:4])
    settings = cached_settings(first)
    build_again(source, settings, second)
    problems = []
    for program in PROGRAMS:
        zips = [build / "portable" / f"{program}.zip" for build in (first, second)]
        if zips[0].read_bytes() != zips[1].read_bytes():
            problems.append(f"{program}.zip differs between the two builds: {differences(*zips) or 'its layout'}")
        else:
            print(f"{program}.zip: the same {zips[0].stat().st_size} bytes from both builds")
    cache = Path(settings["FESTCARD_WINDOWS_PREFIX"].split(";")[0]).parent
    folders = [str(source), str(first), str(second), str(cache), str(Path.home())]
    for program in PROGRAMS:
        problems += builder_paths(first / "portable" / f"{program}.zip", folders)
    if problems:
        sys.exit("\n".join(problems))
    shutil.rmtree(second)


if __name__ == "__main__":
    main()
