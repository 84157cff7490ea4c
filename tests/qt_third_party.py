"""The folders of Qt's src/3rdparty whose code or data a program linked with
a static Qt holds, read from its link map, and the licence files each
folder's notice is in (by their path in the folder, as Qt's source has them).

Qt's build compiles some of those folders' files into archives of their own
or into Core, and includes others into its own source files: qeasingcurve.cpp
includes easing/easing.cpp, qcryptographichash.cpp the hashes' code,
qcbor*.cpp TinyCBOR's parser and encoder. The PDF resources hold
icc/sRGB2014.icc, and qgrayraster.c is FreeType's rasterizer under the FTL.
A member of one of the link's static libraries, or one of its objects, that
matches a pattern needs that folder's licence files.
"""

import re

OBJECT = r"\.o(bj)?"
FOLDERS = [
    (rf"libQt6BundledZLIB\.a\(.*\)", ["zlib/LICENSE"]),
    (rf"libQt6BundledLibpng\.a\(.*\)", ["libpng/LICENSE"]),
    (rf"libQt6BundledPcre2\.a\(.*\)", ["pcre2/LICENCE"]),
    (rf"libQt6BundledHarfbuzz\.a\(.*\)", ["harfbuzz-ng/COPYING"]),
    (rf"libQt6BundledFreetype\.a\(.*\)|libQt6Gui\.a\(qgrayraster\.c{OBJECT}\)", ["freetype/docs/FTL.TXT"]),
    (rf"libQt6Gui\.a\(md4c\.c{OBJECT}\)", ["md4c/LICENSE.md"]),
    (rf"libQt6Core\.a\((bignum|bignum-dtoa|cached-powers|double-to-string|fast-dtoa|fixed-dtoa|string-to-double"
     rf"|strtod)\.cc{OBJECT}\)", ["double-conversion/LICENSE"]),
    (rf"libQt6Core\.a\(forkfd_qt\.cpp{OBJECT}\)", ["forkfd/LICENSE"]),
    (rf"libQt6Core\.a\(qeasingcurve\.cpp{OBJECT}\)", ["easing/LICENSE"]),
    (rf"libQt6Core\.a\(qcryptographichash\.cpp{OBJECT}\)",
     ["rfc6234/LICENSE", "blake2/COPYING", "sha3/BRG_ENDIAN_LICENSE", "sha3/CC0_LICENSE"]),
    (rf"libQt6Core\.a\(qcbor(common|streamreader|streamwriter)\.cpp{OBJECT}\)", ["tinycbor/LICENSE"]),
    (rf"qrc_qpdf\.cpp{OBJECT}", ["icc/LICENSE.txt"]),
]


def linked_objects(map_text):
    """The link's archive members (as ARCHIVE(MEMBER), by the archive's file
    name) and its objects (by file name), from GNU ld's map."""
    objects, members = set(), True
    for line in map_text.splitlines():
        if line.startswith("Discarded input sections"):
            members = False
        found = (members and re.match(r"^[^ ][^(]*/([^/(]+\.a\([^)]+\))$", line)) or \
            re.match(rf"^LOAD .*/([^/]+{OBJECT})$", line)
        if found:
            objects.add(found.group(1))
    return objects


def needed_notices(map_text):
    """{licence file under src/3rdparty/: the first object that needs it}."""
    needed = {}
    for name in sorted(linked_objects(map_text)):
        for pattern, notices in FOLDERS:
            if re.fullmatch(pattern, name):
                for notice in notices:
                    needed.setdefault(notice, name)
    return needed
