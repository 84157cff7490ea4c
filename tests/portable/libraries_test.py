#!/usr/bin/env python3
"""The portable programs need of the recipient's system only what every X11
desktop has, and carry nothing of the machine that built them.

Usage: libraries_test.py TARBALL-FOLDER MACHINE-PATH...

For the program in each tarball in TARBALL-FOLDER:
- its NEEDED libraries are glibc's, libxcb and the extension libraries of
  libxcb's own package set, libX11 and libX11-xcb, libxkbcommon and
  libxkbcommon-x11, fontconfig, FreeType and zlib: nothing else (no Qt, no
  xcb-util library, no libstdc++, libgcc_s, libjpeg or libsodium);
- of glibc it asks for no symbol version newer than GLIBC_2.34, and for no
  private one;
- it has no RPATH or RUNPATH at all;
- its bytes hold none of the MACHINE-PATHs (the build's folders, Qt's prefix).
"""

import re
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

GLIBC = {"libc.so.6", "libm.so.6", "ld-linux-x86-64.so.2", "libpthread.so.0", "libdl.so.2", "librt.so.1"}
XCB_EXTENSIONS = ("composite|damage|dbe|dpms|dri2|dri3|glx|present|randr|record|render|res|screensaver|shape|shm"
                  "|sync|xf86dri|xfixes|xinerama|xinput|xkb|xtest|xv|xvmc")
ALLOWED = [re.compile(pattern) for pattern in (
    r"libxcb\.so\.1", rf"libxcb-({XCB_EXTENSIONS})\.so\.\d+", r"libX11\.so\.6", r"libX11-xcb\.so\.1",
    r"libxkbcommon\.so\.0", r"libxkbcommon-x11\.so\.0", r"libfontconfig\.so\.1", r"libfreetype\.so\.6",
    r"libz\.so\.1")]
NEWEST_GLIBC = (2, 34)


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], capture_output=True, text=True, check=True).stdout


def needed_versions(program):
    """{library: {version names}} from the program's version needs."""
    versions, library = {}, None
    for line in readelf("-V", str(program)).splitlines():
        file = re.search(r"File: (\S+)", line)
        if file:
            library = file.group(1)
            versions.setdefault(library, set())
            continue
        name = re.search(r"Name: (\S+)", line)
        if name and library:
            versions[library].add(name.group(1))
    return versions


def problems_of(program, machine_paths):
    found = []
    dynamic = readelf("-d", str(program))
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", dynamic)
    for library in needed:
        if library not in GLIBC and not any(pattern.fullmatch(library) for pattern in ALLOWED):
            found.append(f"needs {library}, which a recipient's system need not have")
    for tag in re.findall(r"\((RPATH|RUNPATH)\)", dynamic):
        found.append(f"carries a {tag}")
    for library, names in needed_versions(program).items():
        for name in sorted(names):
            glibc = re.fullmatch(r"GLIBC_(\d+)\.(\d+)(?:\.\d+)?", name)
            if library in GLIBC and not glibc:
                found.append(f"asks {library} for {name}")
            elif glibc and tuple(map(int, glibc.groups())) > NEWEST_GLIBC:
                found.append(f"asks {library} for {name}, newer than GLIBC_2.34")
    data = Path(program).read_bytes()
    for path in machine_paths:
        if path.encode() in data:
            found.append(f"holds the path {path} of the machine that built it")
    print(f"{program.name}: {len(needed)} libraries: {', '.join(needed)}")
    return [f"{program.name}: {text}" for text in found]


def main():
    folder, machine_paths = Path(sys.argv[1]), [p for p in sys.argv[2:] if p]
    tarballs = sorted(folder.glob("*-linux-x86_64.tar.gz"))
    problems = [] if len(tarballs) == 2 else [f"{len(tarballs)} tarballs in {folder}, expected 2"]
    with tempfile.TemporaryDirectory() as extracted:
        for tarball in tarballs:
            program_name = tarball.name.removesuffix("-linux-x86_64.tar.gz")
            with tarfile.open(tarball) as tar:
                member = tar.getmember(f"{program_name}-linux-x86_64/{program_name}")
                program = Path(extracted) / program_name
                program.write_bytes(tar.extractfile(member).read())
            problems += problems_of(program, machine_paths)
    for text in problems:
        print("FAIL:", text)
    if problems:
        return 1
    print("the programs need only glibc up to 2.34 and the X11 desktop's own libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
