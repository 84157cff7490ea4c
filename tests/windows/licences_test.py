#!/usr/bin/env python3
"""Each Windows zip carries the licence of everything in it, as a recipient
unzips it: the .exe is its one program, and a table maps every part its
link map says was linked into it (and so every library of the relink kit)
to the notices that part needs under LICENSES/; each notice is the text it
names, complete. A part the table does not know fails, as does a notice that
is missing or another text, or a program or DLL beside the .exe. Each folder
of Qt's src/3rdparty whose code or data one of the link's objects holds has
its licence there too. README.txt names Windows 10, the exact Debian source
packages of what ships and the command that rebuilds the card, in lines
Notepad shows as they are, at most 76 characters long.

Usage: licences_test.py WINDOWS-BUILD-DIR
"""

import re
import subprocess
import sys
import zipfile
from pathlib import Path

from windows_dlls import WINDOWS_DLLS, WINDOWS_STATIC

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from qt_third_party import needed_notices  # noqa: E402

PROGRAMS = ("festcard-open", "festcard-locked")

QT = ["qt6-base/LICENSES/LGPL-3.0-only.txt", "qt6-base/LICENSES/GPL-3.0-only.txt", "qt6-base/copyright.txt"] + [
    f"qt6-base/src/3rdparty/{notice}" for notice in (
        "zlib/LICENSE.txt", "libpng/LICENSE.txt", "pcre2/LICENCE.txt", "harfbuzz-ng/COPYING.txt",
        "freetype/docs/FTL.TXT", "md4c/LICENSE.md", "double-conversion/LICENSE.txt", "blake2/COPYING.txt")]
GCC_RUNTIME = ["gcc-mingw-w64/copyright.txt", "gcc-mingw-w64/common-licenses/GPL-3.txt"]
JPEG = ["libjpeg-turbo/LICENSE.md", "libjpeg-turbo/README.ijg", "libjpeg-turbo/copyright.txt"]
SODIUM = ["libsodium/LICENSE.txt", "libsodium/copyright.txt"]
MINGW = ["mingw-w64/copyright.txt"]
CARD = ["festcard/LICENSE.txt"]
WINDOWS_LIBRARIES = "|".join(re.escape(name) for name in sorted(WINDOWS_DLLS | WINDOWS_STATIC))
# What may be linked into a card, by its file's name, and the notices it
# needs; the card's own parts are the ones the map names inside the build.
LINKED = [
    (r"libQt6\w+\.a|libq(windows|windowsvistastyle|ico)\.a|(qrc_\w+|Q\w+Plugin_init)\.cpp\.obj", QT),
    (r"libjpeg\.a", JPEG),
    (r"libsodium\.a", SODIUM),
    (r"libstdc\+\+\.a|libgcc(_eh)?\.a|crt(begin|end)\.o", GCC_RUNTIME),
    # winpthreads, the C runtime's start-up code and Windows' import libraries.
    (rf"libpthread\.a|libmingw(32|ex)\.a|libmsvcrt\.a|crt2\.o|lib({WINDOWS_LIBRARIES})\.a", MINGW),
]


def linked_parts(map_file):
    """The files the link took anything from: its objects and the static
    libraries it took members of; the card's own by their path in the build."""
    parts, members = set(), True
    for line in map_file.read_text().splitlines():
        if line.startswith("Discarded input sections"):
            members = False
        found = (members and re.match(r"^([^ ][^(]*\.a)\([^)]+\)$", line)) or re.match(r"^LOAD (.*\.(o|obj|res))$", line)
        if found:
            parts.add(found.group(1))
    return parts


def notices_for(part):
    if not part.startswith("/"):
        return CARD
    name = Path(part).name
    for pattern, notices in LINKED:
        if re.fullmatch(pattern, name):
            return notices
    return None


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


def check_zip(path, program, map_file):
    problems = []
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        inside = [name.partition("/")[2] for name in names]
        if any(not name.startswith(program + "/") for name in names):
            problems.append(f"{path.name}: entries outside {program}/")
        binaries = [name for name in inside if BINARY.search(name)]
        if binaries != [f"{program}.exe"]:
            problems.append(f"{path.name}: programs and DLLs {binaries}, not the .exe alone")
        needed = set()
        parts = linked_parts(map_file)
        for part in sorted(parts):
            notices = notices_for(part)
            if notices is None:
                problems.append(f"{path.name}: {part} is linked in and has no licence in the table")
            else:
                needed.update(notices)
        # As the folder names them, with .txt where they have no extension.
        for notice, holder in sorted(needed_notices(map_file.read_text()).items()):
            shipped = f"src/3rdparty/{notice}" + ("" if Path(notice).suffix else ".txt")
            if f"{program}/LICENSES/qt6-base/{shipped}" not in names:
                problems.append(f"{path.name}: {holder} is linked in, and LICENSES/qt6-base/{shipped} is missing")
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
    print(f"{path.name}: {len(parts)} parts linked in, {len(needed)} notices")
    return problems, parts, readme


def installed_sources(library):
    """{source package: version} of the Debian package that installed the
    runtime library, and of the sources it was built from besides its own."""
    found = subprocess.run(["x86_64-w64-mingw32-g++-posix", f"-print-file-name={library}"], capture_output=True,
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


def check_readme(program, readme, parts, build):
    problems = []
    if not readme:
        return [f"{program}: no README.txt"]
    flat = " ".join(readme.split())
    for words in ("64-bit Windows 10 or later", f"Double-click {program}.exe", "tools/build.sh windows",
                  "for at least three years", "relink/link.sh", "LGPL 3", "byte for byte"):
        if words not in flat:
            problems.append(f"{program}: README.txt does not say {words!r}")
    expected = prefix_sources(build)
    if not any(Path(part).name == "libsodium.a" for part in parts):
        expected.pop("libsodium")
    for library in ("libstdc++.a", "libpthread.a"):
        expected.update(installed_sources(library))
    listed = dict(re.findall(r"^    ([a-z0-9.+-]+)=(\S+)\r?$", readme, re.MULTILINE))
    # A prefix is named without the version's epoch.
    for package in expected.keys() & listed.keys():
        if re.sub(r"^\d+:", "", listed[package]) == expected[package]:
            expected[package] = listed[package]
    if listed != expected:
        problems.append(f"{program}: README.txt names the source packages {listed}, not {expected}")
    if "\r\n" not in readme or re.search(r"[^\r]\n", readme):
        problems.append(f"{program}: README.txt has lines not ended as Windows ends them")
    for line in readme.lstrip("\ufeff").splitlines():
        if len(line) > 76:
            problems.append(f"{program}: README.txt has a line of {len(line)} characters: {line!r}")
    if not readme.startswith("\ufeff"):
        problems.append(f"{program}: README.txt has no byte order mark, so Notepad may read it as ANSI")
    return problems


def main():
    build = Path(sys.argv[1])
    problems = []
    for program in PROGRAMS:
        found, parts, readme = check_zip(build / "portable" / f"{program}.zip", program,
                                         build / "app" / f"{program}.map")
        problems += found + check_readme(program, readme, parts, build)
    if problems:
        sys.exit("\n".join(problems))


if __name__ == "__main__":
    main()
