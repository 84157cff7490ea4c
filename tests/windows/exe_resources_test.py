#!/usr/bin/env python3
"""What the built Windows programs carry, read from the .exe files themselves
with wrestool (icoutils): the icon group MAINICON with every size of the
program's .ico, exactly one RT_MANIFEST asking for common controls 6.0.0.0
and asInvoker; and no form of the unlock word in any file of the locked
card's portable folder.

Usage: exe_resources_test.py WINDOWS-BUILD-DIR ICONS-DIR
"""

import re
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from no_plaintext_test import findings  # noqa: E402

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
PROGRAMS = ("festcard-open", "festcard-locked")


def wrestool(*arguments):
    return subprocess.run(["wrestool", *arguments], capture_output=True, check=True).stdout


def ico_sizes(ico):
    """The (width, height) of every image of an .ico file, in its order."""
    data = ico.read_bytes()
    count = struct.unpack_from("<H", data, 4)[0]
    return [(data[6 + 16 * i] or 256, data[7 + 16 * i] or 256) for i in range(count)]


def resource_list(exe):
    """[(type, name)] of every resource in the .exe, as wrestool lists them."""
    listing = wrestool("-l", str(exe)).decode()
    return [(int(kind), name.strip("'")) for kind, name in re.findall(r"--type=(\d+) --name=(\S+)", listing)]


def check_program(exe, ico):
    problems = []
    listed = resource_list(exe)
    group = wrestool("-x", "--raw", f"--type={RT_GROUP_ICON}", "--name=MAINICON", str(exe))
    if not group:
        return [f"{exe.name}: no icon group MAINICON"]
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = []
    for i in range(count):
        width, height, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        sizes.append((width or 256, height or 256))
        icon = wrestool("-x", "--raw", f"--type={RT_ICON}", f"--name={icon_id}", str(exe))
        if len(icon) != size:
            problems.append(f"{exe.name}: icon {icon_id} of MAINICON has {len(icon)} bytes, not {size}")
    if sizes != ico_sizes(ico):
        problems.append(f"{exe.name}: MAINICON has sizes {sizes}, the .ico {ico_sizes(ico)}")

    manifests = [name for kind, name in listed if kind == RT_MANIFEST]
    if len(manifests) != 1:
        problems.append(f"{exe.name}: {len(manifests)} manifests ({manifests})")
    else:
        manifest = wrestool("-x", "--raw", f"--type={RT_MANIFEST}", f"--name={manifests[0]}", str(exe)).decode()
        if not re.search(r'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"', manifest):
            problems.append(f"{exe.name}: the manifest asks for no common controls 6.0.0.0")
        if 'level="asInvoker"' not in manifest:
            problems.append(f"{exe.name}: the manifest does not ask for asInvoker")
    print(f"{exe.name}: MAINICON {sizes}, {len(manifests)} manifest(s)")
    return problems


def unlock_word(build):
    cache = (build / "CMakeCache.txt").read_text(encoding="utf-8")
    return re.search(r"^UnlockWord:STRING=(.*)$", cache, re.MULTILINE).group(1)


def check_no_plaintext(build):
    word = unlock_word(build)
    # The scan itself works: the build tree keeps the word it was given.
    if not findings(build / "CMakeCache.txt", word):
        return ["the scan does not find the word where it is known to be"]
    folder = build / "portable" / "festcard-locked"
    files = [p for p in folder.rglob("*") if p.is_file()]
    found = [finding for path in files for finding in findings(path, word)]
    print(f"the unlock word is in none of the {len(files)} files of {folder.name}" if not found else "")
    return [f"the unlock word is readable in: {', '.join(found)}"] if found else []


def main():
    build, icons = Path(sys.argv[1]), Path(sys.argv[2])
    problems = []
    for program in PROGRAMS:
        problems += check_program(build / "portable" / program / f"{program}.exe", icons / f"{program}.ico")
    problems += check_no_plaintext(build)
    if problems:
        sys.exit("\n".join(problems))


if __name__ == "__main__":
    main()
