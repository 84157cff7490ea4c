#!/usr/bin/env python3
"""The licences that ship with the card's programs, in one table: for each
build that links a source package in ("windows": the Windows programs,
"portable": the portable Linux programs), the files of the package's
unpacked source that are its notices, and what the program's README.txt
says of its licence.

The dependency builds (tools/windows/dependencies.sh,
tools/portable/dependencies.sh) keep a package's notices in their prefix, in
share/licenses/PACKAGE/: debian/copyright as copyright, the upstream files
under their paths in the source, and in `version` the source package's
version. The programs' folders and tarballs read them from there, so the
prefixes already in a cache stay readable as they are.

    licences.py keep BUILD TREE PREFIX PACKAGE
        keeps PACKAGE's notices from its unpacked source TREE in PREFIX, as
        BUILD ships them; a notice missing from TREE stops it, before the
        long build that would otherwise come first.
    licences.py missing BUILD PREFIX PACKAGE
        names the notices of PACKAGE that the table has for BUILD and PREFIX
        does not keep, and fails where there are any: a prefix built before
        the table named them gets them from its source, without a build.
"""

import shutil
import subprocess
import sys
from pathlib import Path
from typing import NamedTuple


class Licence(NamedTuple):
    about: tuple  # README.txt's lines on it
    notices: tuple = ()  # files of its source kept beside debian/copyright
    common_licences: tuple = ()  # texts its Debian copyright file only refers to


def qt_3rdparty(*notices):
    return tuple(f"src/3rdparty/{notice}" for notice in notices)


QT_LICENCES = ("LICENSES/LGPL-3.0-only.txt", "LICENSES/GPL-3.0-only.txt")

# A package a program links in that its build has no entry for stops that
# program's folder or tarball, so that nothing ships unexplained.
LICENCES = {
    # README.txt lines of at most 76 characters, naming Windows' paths.
    "windows": {
        "festcard": Licence(("The card itself: the MIT licence.",)),
        # Qt's licences, and those of the libraries in its source that its
        # static libraries are built with.
        "qt6-base": Licence(
            ("Qt 6: the GNU Lesser General Public License version 3 (LGPL 3), and",
             "the GNU General Public License version 3 (GPL 3) it builds on, both in",
             "LICENSES\\. Qt carries parts of zlib, libpng, PCRE2, HarfBuzz, FreeType,",
             "md4c, double-conversion, BLAKE2, Keccak (with Brian Gladman's",
             "brg_endian.h), TinyCBOR, RFC 6234's SHA-2 code, Robert Penner's easing",
             "equations and the ICC's sRGB profile, under their licences in",
             "src\\3rdparty\\. copyright.txt names the licence of every file of",
             "Qt's source."),
            # Each folder of Qt's src/3rdparty that code or data in the .exe
            # comes from (tests/qt_third_party.py reads the link map):
            # Core includes the easing equations, RFC 6234, TinyCBOR and
            # Keccak into its own files; Gui's PDF resources hold the sRGB
            # profile; qgrayraster.c is FreeType's code under the FTL.
            QT_LICENCES + qt_3rdparty("zlib/LICENSE", "libpng/LICENSE", "pcre2/LICENCE", "harfbuzz-ng/COPYING",
                                      "freetype/docs/FTL.TXT", "md4c/LICENSE.md", "double-conversion/LICENSE",
                                      "blake2/COPYING", "easing/LICENSE", "rfc6234/LICENSE", "tinycbor/LICENSE",
                                      "sha3/BRG_ENDIAN_LICENSE", "sha3/CC0_LICENSE", "icc/LICENSE.txt")),
        "libjpeg-turbo": Licence(
            ("libjpeg-turbo: the IJG licence, the Modified BSD licence and the zlib",
             "licence. This software is based in part on the work of the Independent",
             "JPEG Group."),
            ("LICENSE.md", "README.ijg")),
        "libsodium": Licence(("libsodium: the ISC licence.",), ("LICENSE",)),
        # The MinGW runtime, from the Debian packages that installed it;
        # Windows has no /usr/share/common-licenses to look GPL 3 up in.
        "gcc-mingw-w64": Licence(
            ("The GCC runtime (libstdc++, libgcc): the GPL 3 with the GCC Runtime",
             "Library Exception, in copyright.txt and common-licenses\\."),
            common_licences=("GPL-3",)),
        "mingw-w64": Licence(
            ("MinGW-w64's runtime (its start-up code, winpthreads and the import",
             "libraries of Windows' own DLLs): the licences copyright.txt names,",
             "winpthreads' the MIT (expat) licence.")),
    },
    # README.txt lines that follow the package's folder name; the other
    # libraries are described by their Debian package's summary.
    "portable": {
        "festcard": Licence(("the card itself",)),
        # Qt's licences, and those of the libraries in its source that the
        # static libraries are built with: the system gives zlib and
        # FreeType (but qgrayraster.c is FreeType's code), and Qt for Linux
        # builds forkfd in; the rest as for Windows.
        "qt6-base": Licence(
            ("Qt 6 Core, Gui, Widgets, DBus and the xcb platform, LGPL 3,",
             "with the libraries in its source that it is built with"),
            QT_LICENCES + qt_3rdparty("libpng/LICENSE", "pcre2/LICENCE", "harfbuzz-ng/COPYING",
                                      "double-conversion/LICENSE", "blake2/COPYING", "forkfd/LICENSE",
                                      "easing/LICENSE", "rfc6234/LICENSE", "freetype/docs/FTL.TXT",
                                      "tinycbor/LICENSE", "sha3/BRG_ENDIAN_LICENSE", "sha3/CC0_LICENSE",
                                      "icc/LICENSE.txt")),
    },
}


def licence(build, package):
    """The table's entry, or None where it has none."""
    return LICENCES[build].get(package)


def kept_folder(prefix, package):
    return Path(prefix) / "share/licenses" / package


def kept_packages(prefix):
    """The source packages whose notices PREFIX keeps, in name order."""
    licences = Path(prefix) / "share/licenses"
    return sorted(path.name for path in licences.iterdir() if path.is_dir()) if licences.is_dir() else []


def kept_version(folder):
    return (Path(folder) / "version").read_text().splitlines()[0]


def kept_notices(folder):
    """The notices FOLDER keeps, by their path in it: all but `version`."""
    folder = Path(folder)
    return sorted(name for name in (str(path.relative_to(folder)) for path in folder.rglob("*") if path.is_file())
                  if name != "version")


def installed_copyright(binary):
    return Path("/usr/share/doc") / binary / "copyright"


def common_licence(name):
    return Path("/usr/share/common-licenses") / name


def dpkg_fields(package, fields):
    """The fields of an installed Debian package (dpkg-query's format, as ${field})."""
    return subprocess.run(["dpkg-query", "-W", f"-f={fields}", package], capture_output=True, text=True,
                          check=True).stdout


def entry_of(build, package):
    entry = licence(build, package)
    if entry is None:
        sys.exit(f"tools/licences.py names no notices of {package} for the {build} build")
    return entry


def missing(build, prefix, package):
    """The files of PACKAGE's kept notices that BUILD ships and PREFIX lacks."""
    folder = kept_folder(prefix, package)
    wanted = ("copyright", "version", *entry_of(build, package).notices)
    return [name for name in wanted if not (folder / name).is_file()]


def copied(source, target):
    """SOURCE copied to TARGET in one step: an interrupted copy leaves no
    part of a notice that `missing` would take for the whole."""
    partial = target.with_name(target.name + ".partial")
    shutil.copy(source, partial)
    partial.replace(target)


def keep(build, tree, prefix, package):
    entry = entry_of(build, package)
    tree, folder = Path(tree), kept_folder(prefix, package)
    absent = [notice for notice in ("debian/copyright", *entry.notices) if not (tree / notice).is_file()]
    if absent:
        sys.exit(f"{tree} has no {', '.join(absent)}, which tools/licences.py names as {package}'s notices")
    folder.mkdir(parents=True, exist_ok=True)
    copied(tree / "debian/copyright", folder / "copyright")
    for notice in entry.notices:
        (folder / notice).parent.mkdir(parents=True, exist_ok=True)
        copied(tree / notice, folder / notice)
    version = subprocess.run(["dpkg-parsechangelog", "-l", str(tree / "debian/changelog"), "-SVersion"],
                             capture_output=True, text=True, check=True).stdout
    (folder / "version.partial").write_text(version)
    (folder / "version.partial").replace(folder / "version")


def main():
    usage = f"usage: {sys.argv[0]} keep {'|'.join(LICENCES)} TREE PREFIX PACKAGE | missing BUILD PREFIX PACKAGE"
    command, arguments = (sys.argv[1], sys.argv[2:]) if len(sys.argv) > 2 else (None, [])
    if arguments[:1] and arguments[0] not in LICENCES:
        sys.exit(usage)
    if command == "keep" and len(arguments) == 4:
        keep(*arguments)
    elif command == "missing" and len(arguments) == 3:
        absent = missing(*arguments)
        print("\n".join(absent))
        sys.exit(1 if absent else 0)
    else:
        sys.exit(usage)


if __name__ == "__main__":
    main()
