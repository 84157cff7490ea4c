#!/usr/bin/env python3
"""The portable tarballs hold what a recipient needs, the same bytes each
time, and a relink kit that gives back the program.

Usage: tarball_test.py PORTABLE-BUILD QT-PREFIX SOURCE-DIR

For each program's tarball in PORTABLE-BUILD/portable:
- one folder, PROGRAM-linux-x86_64, with the program (executable), README.txt
  (saying how to start it, what it needs and that on Wayland it runs through
  XWayland), the licence notices of the card, of Qt (LGPL 3) and of each
  library linked in (libjpeg-turbo, libsodium for the locked card, the five
  xcb-util libraries, libstdc++), and relink/relink.sh (executable);
- its entries in sorted order, owned by root, all of one date, with 0755
  folders and programs and 0644 other files; gzip's header without a name or
  date; packing the same files again, with that date, gives the same bytes;
- relink.sh, run with QT-PREFIX, links a program identical to the one in
  the tarball, byte for byte;
- the licence of each folder of Qt's src/3rdparty whose code or data the
  program's link takes (its recorded link command, run again with a map),
  and of Qt's notices only those: not the version of the Qt build's cache.
"""

import gzip
import json
import os
import re
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from qt_third_party import needed_notices  # noqa: E402

EVERY_NOTICE = ["LICENSES/festcard/LICENSE", "LICENSES/qt6-base/LICENSES/LGPL-3.0-only.txt",
                "LICENSES/qt6-base/copyright", "LICENSES/libjpeg62-turbo-dev/copyright",
                "LICENSES/libxcb-icccm4-dev/copyright", "LICENSES/libxcb-image0-dev/copyright",
                "LICENSES/libxcb-keysyms1-dev/copyright", "LICENSES/libxcb-render-util0-dev/copyright",
                "LICENSES/libxcb-util-dev/copyright", "LICENSES/libstdc++-12-dev/copyright"]
NOTICES = {"festcard-open": EVERY_NOTICE, "festcard-locked": EVERY_NOTICE + ["LICENSES/libsodium-dev/copyright"]}
README_SAYS = ["./{program}-linux-x86_64/{program}", "glibc 2.34", "XWayland", "relink/relink.sh QT-PREFIX",
               "libxkbcommon-x11", "fontconfig"]
EXECUTABLE = {"{program}", "relink/relink.sh"}

problems = []


def problem(text):
    problems.append(text)
    print("FAIL:", text)


def check_members(tarball, program):
    top = f"{program}-linux-x86_64"
    with tarfile.open(tarball) as tar:
        members = tar.getmembers()
        names = [member.name for member in members]
        if names != sorted(names):
            problem(f"{tarball.name}: entries not in sorted order")
        if {member.mtime for member in members} != {members[0].mtime}:
            problem(f"{tarball.name}: entries of more than one date")
        executable = {f"{top}/{name.format(program=program)}" for name in EXECUTABLE}
        for member in members:
            if not member.name.startswith(top + "/") and member.name != top:
                problem(f"{tarball.name}: {member.name} outside {top}/")
            if (member.uid, member.gid, member.uname, member.gname) != (0, 0, "root", "root"):
                problem(f"{tarball.name}: {member.name} owned by {member.uname}:{member.gname}")
            want = 0o755 if member.isdir() or member.name in executable else 0o644
            if member.mode != want:
                problem(f"{tarball.name}: {member.name} has mode {oct(member.mode)}, expected {oct(want)}")
        for name in sorted(executable) + [f"{top}/{notice}" for notice in NOTICES[program]] + [f"{top}/README.txt"]:
            if name not in names:
                problem(f"{tarball.name}: no {name}")
        if f"{top}/README.txt" in names:
            readme = tar.extractfile(f"{top}/README.txt").read().decode("utf-8")
            for text in README_SAYS:
                if text.format(program=program) not in readme:
                    problem(f"{tarball.name}: README.txt does not say {text.format(program=program)!r}")
            for placeholder in re.findall(r"@\w+@", readme):
                problem(f"{tarball.name}: README.txt has {placeholder} left")
    header = tarball.read_bytes()[:10]
    if header[3] & 0x08 or header[4:8] != b"\0\0\0\0":
        problem(f"{tarball.name}: gzip header carries a name or a date")


def link_map(build, program):
    """The map of the program's link: its recorded command, run again into a
    folder of the test's own."""
    record = json.loads((build / f"portable-programs/{program}.link.json").read_text())
    arguments = record["arguments"]
    with tempfile.TemporaryDirectory() as out:
        output = arguments.index("-o") + 1
        arguments = arguments[:output] + [f"{out}/{program}"] + arguments[output + 1:] + [f"-Wl,-Map={out}/map"]
        subprocess.run(arguments, cwd=record["directory"], check=True)
        return Path(out, "map").read_text()


def check_third_party(tarball, program, build):
    top = f"{program}-linux-x86_64/LICENSES/qt6-base"
    with tarfile.open(tarball) as tar:
        names = set(tar.getnames())
    if f"{top}/version" in names:
        problem(f"{tarball.name}: LICENSES/qt6-base/version is the Qt build's, no notice")
    needed = needed_notices(link_map(build, program))
    for notice, holder in sorted(needed.items()):
        if f"{top}/src/3rdparty/{notice}" not in names:
            problem(f"{tarball.name}: {holder} is linked in, and LICENSES/qt6-base/src/3rdparty/{notice} is missing")
    print(f"{tarball.name}: {len(needed)} notices of Qt's src/3rdparty needed")


def check_packed_again(build, tarball, program, qt, source):
    with tempfile.TemporaryDirectory() as out:
        again = Path(out) / tarball.name
        with tarfile.open(tarball) as tar:
            date = tar.next().mtime
        subprocess.run([sys.executable, str(source / "portable/make_tarball.py"), str(build / "app" / program),
                        str(build / f"portable-programs/{program}.link.json"), str(qt),
                        str(build / f"portable-programs/{program}-README.txt"), str(source / "LICENSE"), str(again)],
                       check=True, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1", SOURCE_DATE_EPOCH=str(date)))
        if again.read_bytes() != tarball.read_bytes():
            problem(f"{tarball.name}: packed again, different bytes")


def check_relink(tarball, program, qt):
    with tempfile.TemporaryDirectory() as out:
        with tarfile.open(tarball) as tar:
            tar.extractall(out)
        folder = Path(out) / f"{program}-linux-x86_64"
        relinked = Path(out) / "relinked"
        result = subprocess.run([str(folder / "relink/relink.sh"), str(qt), str(relinked)], capture_output=True,
                                text=True)
        if result.returncode != 0:
            problem(f"{tarball.name}: relink.sh failed: {result.stderr[-2000:]}")
        elif relinked.read_bytes() != (folder / program).read_bytes():
            problem(f"{tarball.name}: relinked with the same Qt, a different program")
        else:
            print(f"{tarball.name}: relinked, the same {relinked.stat().st_size} bytes")


def main():
    build, qt, source = (Path(arg) for arg in sys.argv[1:4])
    for program in NOTICES:
        tarball = build / "portable" / f"{program}-linux-x86_64.tar.gz"
        if not tarball.is_file():
            problem(f"no {tarball}")
            continue
        with gzip.open(tarball) as unpacked:
            unpacked.read(1)
        check_members(tarball, program)
        check_third_party(tarball, program, build)
        check_packed_again(build, tarball, program, qt, source)
        check_relink(tarball, program, qt)
    if problems:
        print(f"{len(problems)} problems")
        return 1
    print("both tarballs are complete, reproducible and relink to the same programs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
