#!/usr/bin/env python3
"""Each Windows zip carries the licence of every file in it, as a recipient
unzips it: a table maps every program, DLL and plugin to the notices it
needs under LICENSES/, and each notice is the text it names, complete. A
file the table does not know fails, as does a notice that is missing or
another text. README.txt names Windows 10, the exact Debian source packages
of what ships and the command that rebuilds the card, in lines Notepad shows
as they are.

Usage: licences_test.py WINDOWS-BUILD-DIR
"""

import re
import subprocess
import sys
import zipfile
from pathlib import Path

PROGRAMS = ("festcard-open", "festcard-locked")

QT = ["qt6-base/LICENSES/LGPL-3.0-only.txt", "qt6-base/LICENSES/GPL-3.0-only.txt", "qt6-base/copyright.txt"] + [
    f"qt6-base/src/3rdparty/{notice}" for notice in (
        "zlib/LICENSE.txt", "libpng/LICENSE.txt", "pcre2/LICENCE.txt", "harfbuzz-ng/COPYING.txt",
        "freetype/docs/FTL.TXT", "md4c/LICENSE.md", "double-conversion/LICENSE.txt", "blake2/COPYING.txt")]
GCC_RUNTIME = ["gcc-mingw-w64/copyright.txt", "gcc-mingw-w64/common-licenses/GPL-3.txt"]
# Each file of a folder (its path there, or for the program its kind) and
# the notices it needs.
NOTICES = {
    "PROGRAM.exe": ["festcard/LICENSE.txt"],
    "Qt6Core.dll": QT,
    "Qt6Gui.dll": QT,
    "Qt6Widgets.dll": QT,
    "platforms/qwindows.dll": QT,
    "styles/qwindowsvistastyle.dll": QT,
    "imageformats/qico.dll": QT,
    "libjpeg-62.dll": ["libjpeg-turbo/LICENSE.md", "libjpeg-turbo/README.ijg", "libjpeg-turbo/copyright.txt"],
    "libsodium-23.dll": ["libsodium/LICENSE.txt", "libsodium/copyright.txt"],
    "libstdc++-6.dll": GCC_RUNTIME,
    "libgcc_s_seh-1.dll": GCC_RUNTIME,
    "libwinpthread-1.dll": ["mingw-w64/copyright.txt"],
}
# What each notice must hold (whitespace aside), so that it is the text it is
# named for and, for the long ones, all of it (their last words).
MARKERS = {
    "festcard/LICENSE.txt": ["MIT License", "Copyright (c)", "OTHER DEALINGS IN THE SOFTWARE."],
    "qt6-base/LICENSES/LGPL-3.0-only.txt": ["GNU LESSER GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007",
                                            "permanent authorization for you to choose that version for the Library."],
    "qt6-base/LICENSES/GPL-3.0-only.txt": ["GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007",
                                           "END OF TERMS AND CONDITIONS", "why-not-lgpl.html>."],
    "gcc-mingw-w64/common-licenses/GPL-3.txt": ["GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007",
                                                "END OF TERMS AND CONDITIONS", "why-not-lgpl.html>."],
    "gcc-mingw-w64/copyright.txt": ["GCC RUNTIME LIBRARY EXCEPTION", "libstdc++"],
    "mingw-w64/copyright.txt": ["mingw-w64-libraries/winpthreads/", "License: expat"],
    "qt6-base/copyright.txt": ["Files: src/3rdparty/harfbuzz-ng/", "License: LGPL-3"],
    "libjpeg-turbo/LICENSE.md": ["libjpeg-turbo Licenses", "The Modified (3-clause) BSD License"],
    "libjpeg-turbo/README.ijg": ["Independent JPEG Group"],
    "libsodium/LICENSE.txt": ["ISC License"],
    "qt6-base/src/3rdparty/freetype/docs/FTL.TXT": ["The FreeType Project LICENSE"],
    "qt6-base/src/3rdparty/pcre2/LICENCE.txt": ["PCRE2 LICENCE"],
    "qt6-base/src/3rdparty/libpng/LICENSE.txt": ["PNG Reference Library License"],
}
BINARY = re.compile(r"\.(exe|dll)$", re.IGNORECASE)


def check_zip(path, program):
    problems = []
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        inside = [name.partition("/")[2] for name in names]
        if any(not name.startswith(program + "/") for name in names):
            problems.append(f"{path.name}: entries outside {program}/")
        binaries = [name for name in inside if BINARY.search(name)]
        needed = set()
        for name in binaries:
            key = "PROGRAM.exe" if name == f"{program}.exe" else name
            if key not in NOTICES:
                problems.append(f"{path.name}: {name} has no licence in the table")
            else:
                needed.update(NOTICES[key])
        for notice in sorted(needed):
            entry = f"{program}/LICENSES/{notice}"
            if entry not in names:
                problems.append(f"{path.name}: LICENSES/{notice} is missing")
                continue
            text = " ".join(archive.read(entry).decode("utf-8", "replace").split())
            if not text:
                problems.append(f"{path.name}: LICENSES/{notice} is empty")
            for marker in MARKERS.get(notice, []):
                if marker not in text:
                    problems.append(f"{path.name}: LICENSES/{notice} lacks {marker!r}")
        readme = archive.read(f"{program}/README.txt").decode("utf-8") if f"{program}/README.txt" in names else ""
    print(f"{path.name}: {len(binaries)} programs and DLLs, {len(needed)} notices")
    return problems, binaries, readme


def installed_sources(dll):
    """{source package: version} of the Debian package that installed the
    runtime DLL, and of the sources it was built from besides its own."""
    found = subprocess.run(["x86_64-w64-mingw32-g++-posix", f"-print-file-name={dll}"], capture_output=True,
                           text=True, check=True).stdout.strip()
    owner = subprocess.run(["dpkg-query", "-S", str(Path(found).resolve())], capture_output=True, text=True,
                           check=True).stdout.partition(":")[0]
    fields = subprocess.run(["dpkg-query", "-W", "-f=${source:Package} ${source:Version}\n${Built-Using}", owner],
                            capture_output=True, text=True, check=True).stdout.splitlines()
    package, version = fields[0].split()
    built_using = re.findall(r"([a-z0-9.+-]+) \(= ([^)]+)\)", fields[1] if len(fields) > 1 else "")
    return {package: version, **dict(built_using)}


def prefix_sources(build):
    """(source package, version) of each library the build took from the cache, by its prefix's name."""
    cache = (build / "CMakeCache.txt").read_text(encoding="utf-8")
    prefixes = re.search(r"^FESTCARD_WINDOWS_PREFIX:STRING=(.*)$", cache, re.MULTILINE).group(1).split(";")
    packages = {"qt": "qt6-base", "jpeg": "libjpeg-turbo", "sodium": "libsodium"}
    found = {}
    for prefix in prefixes:
        name, _, rest = Path(prefix).name.partition("-")
        version = rest.rpartition("-")[0]
        found[packages[name]] = version
    return found


def check_readme(program, readme, binaries, build):
    problems = []
    if not readme:
        return [f"{program}: no README.txt"]
    flat = " ".join(readme.split())
    for words in ("64-bit Windows 10 or later", f"double-click {program}.exe", "tools/build.sh windows",
                  "for at least three years"):
        if words not in flat:
            problems.append(f"{program}: README.txt does not say {words!r}")
    expected = prefix_sources(build)
    if "libsodium-23.dll" not in binaries:
        expected.pop("libsodium")
    for dll in ("libstdc++-6.dll", "libwinpthread-1.dll"):
        expected.update(installed_sources(dll))
    listed = dict(re.findall(r"^    ([a-z0-9.+-]+)=(\S+)\r?$", readme, re.MULTILINE))
    # A prefix is named without the version's epoch.
    for package in expected.keys() & listed.keys():
        if re.sub(r"^\d+:", "", listed[package]) == expected[package]:
            expected[package] = listed[package]
    if listed != expected:
        problems.append(f"{program}: README.txt names the source packages {listed}, not {expected}")
    if "\r\n" not in readme or re.search(r"[^\r]\n", readme):
        problems.append(f"{program}: README.txt has lines not ended as Windows ends them")
    if not readme.startswith("\ufeff"):
        problems.append(f"{program}: README.txt has no byte order mark, so Notepad may read it as ANSI")
    return problems


def main():
    build = Path(sys.argv[1])
    problems = []
    for program in PROGRAMS:
        found, binaries, readme = check_zip(build / "portable" / f"{program}.zip", program)
        problems += found + check_readme(program, readme, binaries, build)
    if problems:
        sys.exit("\n".join(problems))


if __name__ == "__main__":
    main()
