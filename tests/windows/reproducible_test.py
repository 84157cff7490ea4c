#!/usr/bin/env python3
"""The same tree builds the same zips: a second Windows build, in another
folder and later, against the same libraries and with the same settings,
gives the open card's zip byte for byte the same as the first's. The locked
card's differs only where it must: its unlock word's hash is salted afresh
by each build, so its zip holds the same entries, the same bytes in each but
the .exe, and the .exe is the same but for the salt and the hash. Nothing in
either zip names a folder of the machine that built them (the source, either
build folder, the libraries' cache, the home folder).

Usage: reproducible_test.py WINDOWS-BUILD-DIR SOURCE-DIR SECOND-BUILD-DIR
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile
from pathlib import Path

PROGRAMS = ("festcard-open", "festcard-locked")
# What the second build is given as the first was.
SETTINGS = ("FESTCARD_WINDOWS_PREFIX", "CMAKE_PREFIX_PATH", "QT_HOST_PATH", "QT_HOST_PATH_CMAKE_DIR",
            "UnlockWord", "CardCaption", "CardPictures")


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


def unlock_word_secrets(build):
    """The salt and the hash the build's hasher drew, as bytes."""
    header = next((build / "card").rglob("unlockwordhash.h")).read_text()
    return [bytes(int(byte, 16) for byte in re.findall(r"0x([0-9a-f]{2})", re.search(
        rf"{name}\[\d+\] = \{{([^}}]*)\}}", header).group(1))) for name in ("kSalt", "kHash")]


def without_secrets(data, secrets):
    """The program's bytes with the salt and the hash, each found exactly once,
    zeroed, and the PE checksum that sums them with the rest."""
    for secret in secrets:
        if data.count(secret) != 1:
            raise AssertionError(f"the salt or hash is {data.count(secret)} times in the program, not once")
        data = data.replace(secret, bytes(len(secret)))
    checksum = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 64
    return data[:checksum] + bytes(4) + data[checksum + 4:]


def locked_differences(first, second, zips):
    """What differs between the locked card's zips besides the salt and the hash."""
    program = "festcard-locked/festcard-locked.exe"
    others = [name for name in differences(*zips) if name != program]
    with zipfile.ZipFile(zips[0]) as a, zipfile.ZipFile(zips[1]) as b:
        if without_secrets(a.read(program), unlock_word_secrets(first)) != without_secrets(
                b.read(program), unlock_word_secrets(second)):
            others.append(f"{program} besides its salt and hash")
    return others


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
        if program == "festcard-locked":
            found = locked_differences(first, second, zips)
            if found:
                problems.append(f"{program}.zip differs between the two builds: {found}")
            else:
                print(f"{program}.zip: the same entries from both builds, but for the unlock word's salt and hash")
        elif zips[0].read_bytes() != zips[1].read_bytes():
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
