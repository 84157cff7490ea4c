#!/usr/bin/env python3
"""Links a Windows program and keeps what links it again: the linker
launcher of each card's .exe (cmake/windows.cmake).

Usage: relink_kit.py KIT BUILD-DIR QT-PREFIX PREFIXES -- LINK-COMMAND...

Runs LINK-COMMAND. Once it has succeeded, KIT holds the card's own object
code, as LGPL 3 section 4 asks of a program with Qt linked in: every object
file and static library of the build tree the command names (under
objects/), the static libraries of the other PREFIXES (a |-separated list:
libjpeg-turbo and libsodium, under lib/), and link.sh, the same command with
Qt's files named under $QT, the prefix of whichever Qt the recipient links
with, and everything else by its place in the kit. The kit names no folder
of this machine: the compiler's own options that only the compile steps
read (the -ffile-prefix-map ones) are left out, and the link map, which is
only a report, is not asked for. KIT is written beside its place and put
there in one step.

The card's pictures would be in the zip twice, in the .exe and in the kit's
copy of their resource object, and JPEG does not compress. So each large
section of an object that the linker copied into the .exe unchanged (no
relocations) is left as zeros in the kit, and link.sh first copies its bytes
back from the .exe beside the kit (CARD_EXE names another), as listed in
sections.txt.
"""

import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
from pathlib import Path

LINK_SH = """#!/bin/sh
# Links {program} again from the card's object code (objects/), the static
# libraries it was linked with besides Qt (lib/) and a Qt of your choice:
#
#   QT=/path/to/qt sh link.sh
#
# QT is the install prefix of Qt 6 built statically for 64-bit Windows with
# MinGW-w64, as tools/windows/dependencies.sh in the card's source builds it
# (the Qt of README.txt gives {program} back byte for byte). CXX, if set,
# names the compiler to link with; the card was linked with Debian 12's
# x86_64-w64-mingw32-g++-posix. The program is written here, in this folder.
set -eu
cd "$(dirname "$0")"
: "${{QT:?set QT to the install prefix of a static Qt 6 for Windows}}"
# The sections left out of the objects (the card's pictures), from the .exe.
exe=${{CARD_EXE:-../{program}}}
while read -r object at size from; do
    dd if="$exe" of="$object" bs=64K iflag=skip_bytes,count_bytes oflag=seek_bytes conv=notrunc \
        skip="$from" seek="$at" count="$size" status=none
done <sections.txt
exec "${{CXX:-{compiler}}}" \\
{arguments}
"""


def expanded(arguments):
    """The arguments with each @FILE response file read in its place."""
    result = []
    for argument in arguments:
        if argument.startswith("@") and Path(argument[1:]).is_file():
            result += shlex.split(Path(argument[1:]).read_text())
        else:
            result.append(argument)
    return result


def under(path, folder):
    try:
        return path.relative_to(folder)
    except ValueError:
        return None


class Kit:
    def __init__(self, folder, build, qt, prefixes):
        self.folder, self.build, self.qt = folder, build, qt
        self.prefixes = [p for p in prefixes if p != qt]
        self.copies = {}
        self.stripped = set()

    def place(self, argument):
        """The argument as link.sh gives it: a file of Qt's under $QT, any
        other input by its copy in the kit, a folder of the build's that the
        linker searches (-L) by its copy; other options as they are."""
        if argument.startswith("-L"):
            return "-L" + self.copy_folder(Path(os.path.normpath(self.build / argument[2:])))
        path = Path(os.path.normpath(self.build / argument))
        if argument.startswith("-") or not path.is_file():
            return shlex.quote(argument)
        in_qt = under(path, self.qt)
        if in_qt is not None:
            return f'"$QT"/{shlex.quote(in_qt.as_posix())}'
        for prefix in self.prefixes:
            if under(path, prefix) is not None:
                self.stripped.add(Path("lib") / path.name)
                return self.copy(path, Path("lib") / path.name)
        in_build = under(path, self.build)
        if in_build is not None:
            return self.copy(path, Path("objects") / in_build)
        raise SystemExit(f"relink_kit.py: {argument} is neither the card's nor a library's of the build")

    def copy_folder(self, folder):
        """The static libraries of a folder of the build, each by its copy in the kit."""
        relative = under(folder, self.build)
        if relative is None:
            raise SystemExit(f"relink_kit.py: the linker is told to search {folder}, which is not the build's")
        for library in sorted(folder.glob("*.a")):
            self.copy(library, Path("objects") / relative / library.name)
        return shlex.quote((Path("objects") / relative).as_posix())

    def copy(self, path, relative):
        if self.copies.setdefault(relative, path) != path:
            raise SystemExit(f"relink_kit.py: two inputs would be {relative} in the kit")
        return shlex.quote(relative.as_posix())


# Sections smaller than this stay in the objects: only the pictures are worth it.
HOLLOWED_SIZE = 64 * 1024


def raw_sections(data):
    """(offset, size) of each section of a COFF object whose bytes the linker
    copies as they are: no relocations, and more than HOLLOWED_SIZE."""
    if data[:2] != b"\x64\x86":  # x86-64 COFF, not an archive or a resource file
        return []
    count = struct.unpack_from("<H", data, 2)[0]
    optional = struct.unpack_from("<H", data, 16)[0]
    found = []
    for index in range(count):
        header = 20 + optional + 40 * index
        size, offset, _, _, relocations = struct.unpack_from("<IIIIH", data, header + 16)
        if size > HOLLOWED_SIZE and offset and relocations == 0:
            found.append((offset, size))
    return found


def hollow(partial, copies, program):
    """Zeroes in the kit's objects the large sections that stand in the linked
    program as they are, and lists them for link.sh to copy back."""
    exe = program.read_bytes()
    listed = []
    for relative in sorted(copies):
        path = partial / relative
        data = bytearray(path.read_bytes())
        for offset, size in raw_sections(data):
            at = exe.find(data[offset:offset + size])
            if at < 0:
                continue
            data[offset:offset + size] = bytes(size)
            listed.append(f"{relative.as_posix()} {offset} {size} {at}\n")
        path.write_bytes(data)
    (partial / "sections.txt").write_text("".join(listed))


def link_script(kit, command):
    compiler, arguments = command[0], command[1:]
    program = None
    placed = []
    skip_next = False
    for at, argument in enumerate(arguments):
        if skip_next:
            skip_next = False
            continue
        if argument == "-o":
            program = Path(arguments[at + 1]).name
            placed.append(f"-o {shlex.quote(program)}")
            skip_next = True
        elif argument.startswith("-ffile-prefix-map=") or argument.startswith("-Wl,-Map="):
            continue
        elif argument.startswith("-Wl,--out-implib,"):
            placed.append(shlex.quote("-Wl,--out-implib," + Path(argument.split(",", 2)[2]).name))
        else:
            placed.append(kit.place(argument))
    if program is None:
        raise SystemExit("relink_kit.py: the link command names no output (-o)")
    lines = "".join(f"    {argument} \\\n" for argument in placed).rstrip(" \\\n")
    return LINK_SH.format(program=program, compiler=Path(compiler).name, arguments=lines)


def output_of(command):
    return command[command.index("-o") + 1]


def main():
    separator = sys.argv.index("--")
    folder, build, qt, prefixes = sys.argv[1:separator]
    command = sys.argv[separator + 1:]
    status = subprocess.run(command).returncode
    if status != 0:
        sys.exit(status)
    kit = Kit(Path(folder), Path(build).resolve(), Path(os.path.normpath(qt)),
              [Path(os.path.normpath(p)) for p in prefixes.split("|") if p])
    script = link_script(kit, expanded(command))
    strip = re.sub(r"g\+\+(-posix)?$", "strip", command[0])
    partial = kit.folder.with_name(kit.folder.name + ".partial")
    shutil.rmtree(partial, ignore_errors=True)
    for relative, path in kit.copies.items():
        (partial / relative).parent.mkdir(parents=True, exist_ok=True)
        if relative in kit.stripped:
            subprocess.run([strip, "--strip-unneeded", "--enable-deterministic-archives", "-o",
                            str(partial / relative), str(path)], check=True)
        else:
            shutil.copyfile(path, partial / relative)
    hollow(partial, kit.copies, Path(output_of(command)))
    (partial / "link.sh").write_text(script)
    shutil.rmtree(kit.folder, ignore_errors=True)
    os.replace(partial, kit.folder)


if __name__ == "__main__":
    main()
